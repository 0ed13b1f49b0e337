// The image transfer of the main dialog: the bytes are built whole before the port opens, then go
// out in blocks while the progress window advances. The printer's answer is never read; the
// calling job judges the transfer by the count returned.
#include <span>
#include <vector>

#include "link/download_frame.h"
#include "link/transfer.h"
#include "ui/dialog.h"

namespace {

// The progress window, from before the open to the return on every way out; it follows the
// blocks as they go.
class ProgressWindow : public BlockProgress {
 public:
  ProgressWindow(WindowHost& host, int64_t total) : host_(host), total_(total) {
    host_.ProgressCreate();
  }
  ~ProgressWindow() override { host_.ProgressDestroy(); }
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  void AfterBlock(size_t index, size_t blocks, int64_t taken) override {
    host_.ProgressSetRange(0, static_cast<int>(blocks));
    host_.ProgressSetPos(static_cast<int>(index));
    host_.ProgressBytes(taken, total_);
    host_.PumpMessages();
    told_ = {};
  }
  void Taken(int64_t taken) override {
    told_ = {};
    host_.ProgressBytes(taken, total_);
    host_.PumpMessages();
  }
  void Busy(std::chrono::milliseconds idle) override {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(idle);
    if (seconds != told_) host_.ProgressBusy(seconds);
    told_ = seconds;
    host_.PumpMessages();
  }

 private:
  WindowHost& host_;
  int64_t total_;
  std::chrono::seconds told_{0};  // the busy wait last told
};

int32_t Send(CVANTORNDlg& dlg, const std::string& portName, int32_t baud,
             const std::vector<uint8_t>& bytes, size_t blockSize) {
  const auto size = static_cast<int64_t>(bytes.size());
  ProgressWindow progress(dlg.m_host, size);
  dlg.m_lastTransfer = {size, 0, 0, PortEnding::Closed};
  if (!PortOpenWithOneRetry(dlg.PortConfigFor(portName, baud, dlg.m_cbFlow.GetCurSel()))) {
    dlg.ShowMessage(MsgId::TransferPortUnableToConnect);
    return 0;
  }
  const BlocksSent sent = SendInBlocks(bytes, blockSize, progress);
  dlg.m_lastTransfer = {size, sent.written, sent.taken, sent.end};
  if (sent.shortWrite) dlg.ShowMessage(MsgId::TransferWriteFailed);
  PortClose();
  return sent.total;
}

}  // namespace

int32_t CVANTORNDlg::TransferImage(const std::string& portName, int32_t baud, int32_t jobKind,
                                   int32_t modeBase, const uint8_t* payload, int32_t length) {
  // A length beyond the 24-bit field would announce a different frame than the one sent.
  if (length < 0 || static_cast<uint32_t>(length) > frame::kMaxLength ||
      (payload == nullptr && length > 0)) {
    ShowMessage(MsgId::TransferWriteFailed);
    return 0;
  }
  const std::vector<uint8_t> bytes = frame::Build(frame::ModeByte(jobKind, modeBase),
                                                  std::span(payload, static_cast<size_t>(length)));
  return Send(*this, portName, baud, bytes, frame::BlockSize(portName, false));
}

int32_t CVANTORNDlg::TransferRawImage(const std::string& portName, int32_t baud, int32_t, int32_t,
                                      const uint8_t* payload, int32_t length) {
  // Shorter than its repeated tail there is no raw image to send: nothing goes to the printer.
  if (length < static_cast<int32_t>(frame::kRawMinimum) || payload == nullptr) {
    ShowMessage(MsgId::TransferWriteFailed);
    return 0;
  }
  const std::vector<uint8_t> bytes =
      frame::BuildRaw(std::span(payload, static_cast<size_t>(length)));
  return Send(*this, portName, baud, bytes, frame::BlockSize(portName, true));
}
