// The image transfer: the bytes are built whole before the port opens, then go
// out in blocks while the progress window advances. The printer's answer is never read; the
// calling job judges the transfer by the count returned.
#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "engine/transfer.h"
#include "link/download_frame.h"
#include "link/transfer.h"

namespace {

// The progress window, from before the open to the return on every way out; it follows the
// blocks as they go.
class ProgressWindow : public BlockProgress {
 public:
  ProgressWindow(WindowHost& host, int64_t total, size_t blockSize,
                 std::optional<double> lineBytesPerSecond)
      : host_(host),
        total_(total),
        blockSize_(static_cast<int64_t>(blockSize)),
        clock_{std::chrono::steady_clock::now(), lineBytesPerSecond} {
    host_.ProgressCreate();
  }
  ~ProgressWindow() override { host_.ProgressDestroy(); }
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  void AfterBlock(size_t index, size_t blocks, int64_t taken) override {
    blocks_ = static_cast<int64_t>(blocks);
    SetPosition(std::min(static_cast<int64_t>(index), taken / blockSize_));
    host_.ProgressBytes(taken, total_, clock_.Pace(taken, total_));
    host_.PumpMessages();
    told_ = {};
  }
  void Taken(int64_t taken) override {
    told_ = {};
    // The bar catches up with what a connection's printer takes after the last write.
    const int64_t position = std::min(blocks_ - 1, taken / blockSize_);
    if (blocks_ > 0 && position != position_) SetPosition(position);
    host_.ProgressBytes(taken, total_, clock_.Pace(taken, total_));
    host_.PumpMessages();
  }
  void Busy(std::chrono::milliseconds idle) override {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(idle);
    if (seconds != told_) host_.ProgressBusy(seconds);
    told_ = seconds;
    host_.PumpMessages();
  }

 private:
  // The bar stands at the block the printer has taken, which over TCP is behind the block just
  // written by what the kernel holds; on a device link the two are one.
  void SetPosition(int64_t position) {
    host_.ProgressSetRange(0, static_cast<int>(blocks_));
    host_.ProgressSetPos(static_cast<int>(position));
    position_ = position;
  }

  WindowHost& host_;
  int64_t total_;
  int64_t blockSize_;
  int64_t blocks_ = 0;
  int64_t position_ = -1;
  std::chrono::seconds told_{0};  // the busy wait last told
  ProgressClock clock_;           // the transfer's, from the window's opening
};

int32_t Send(PortLink& link, const PortConfig& config, const std::vector<uint8_t>& bytes,
             size_t blockSize, JobWindow& window) {
  const auto size = static_cast<int64_t>(bytes.size());
  ProgressWindow progress(window.host(), size, blockSize, LineBytesPerSecond(config));
  TransferReport& report = window.facts().lastTransfer;
  report = {size, 0, 0, PortEnding::Closed, config.kind};
  if (!link.OpenWithOneRetry(config)) {
    window.ShowOpenFailed(MsgId::TransferPortUnableToConnect, link);
    return 0;
  }
  const BlocksSent sent = SendInBlocks(link, bytes, blockSize, progress);
  window.host().ProgressEnded(sent.taken, size, !sent.shortWrite);
  report = {size, sent.written, sent.taken, sent.end, config.kind, sent.takenCounted};
  if (sent.shortWrite) window.Show(MsgId::TransferWriteFailed);
  link.Close();
  return sent.total;
}

}  // namespace

int32_t SendImage(PortLink& link, const PortConfig& config, const std::string& portName,
                  int32_t jobKind, int32_t modeBase, std::span<const uint8_t> payload,
                  JobWindow& window) {
  // A length beyond the 24-bit field would announce a different frame than the one sent.
  if (payload.size() > frame::kMaxLength) {
    window.Show(MsgId::TransferWriteFailed);
    return 0;
  }
  const std::vector<uint8_t> bytes = frame::Build(frame::ModeByte(jobKind, modeBase), payload);
  return Send(link, config, bytes, frame::BlockSize(portName, false), window);
}

int32_t SendRawImage(PortLink& link, const PortConfig& config, const std::string& portName,
                     std::span<const uint8_t> payload, JobWindow& window) {
  // Shorter than its repeated tail there is no raw image to send: nothing goes to the printer.
  if (payload.size() < frame::kRawMinimum) {
    window.Show(MsgId::TransferWriteFailed);
    return 0;
  }
  const std::vector<uint8_t> bytes = frame::BuildRaw(payload);
  return Send(link, config, bytes, frame::BlockSize(portName, true), window);
}
