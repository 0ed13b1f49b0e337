// The image transfer of the main dialog: the bytes are built whole before the port opens, then go
// out in blocks while the progress window advances. The printer's answer is never read; the
// calling job judges the transfer by the count returned.
#include <algorithm>
#include <span>
#include <vector>

#include "link/download_frame.h"
#include "ui/dialog.h"

namespace {

// The progress window exists from before the open to the return, on every way out.
class ProgressWindow {
 public:
  explicit ProgressWindow(WindowHost& host) : host_(host) { host_.ProgressCreate(); }
  ~ProgressWindow() { host_.ProgressDestroy(); }
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

 private:
  WindowHost& host_;
};

int32_t SendInBlocks(CVANTORNDlg& dlg, const std::string& portName, int32_t baud,
                     const std::vector<uint8_t>& bytes, size_t blockSize) {
  ProgressWindow progress(dlg.m_host);
  const auto size = static_cast<int64_t>(bytes.size());
  dlg.m_lastTransfer = {size, 0, 0, PortEnding::Closed};
  if (!PortOpenWithOneRetry(dlg.PortConfigFor(portName, baud, dlg.m_cbFlow.GetCurSel()))) {
    dlg.ShowMessage(MsgId::TransferPortUnableToConnect);
    return 0;
  }
  // What the printer has taken: a connection's writes return once the kernel holds the bytes.
  const auto reportTaken = [&dlg, size](int64_t written) {
    dlg.m_lastTransfer.taken = written - PortUnacknowledged();
    dlg.m_host.ProgressBytes(dlg.m_lastTransfer.taken, size);
  };
  const size_t blocks = bytes.size() / blockSize;
  const size_t remainder = bytes.size() % blockSize;
  const auto block = static_cast<int32_t>(blockSize);
  int32_t total = 0;
  bool failed = false;
  for (size_t i = 0; i < blocks && !failed; ++i) {
    const int32_t written = PortWrite(bytes.data() + i * blockSize, block);
    dlg.m_host.ProgressSetRange(0, static_cast<int>(blocks));
    dlg.m_host.ProgressSetPos(static_cast<int>(i));
    reportTaken(static_cast<int64_t>(i * blockSize) + std::max(written, 0));
    dlg.m_host.PumpMessages();
    if (written != block) {
      failed = true;
    } else {
      total += written;
    }
  }
  if (!failed && remainder != 0) {
    const int32_t written =
        PortWrite(bytes.data() + blocks * blockSize, static_cast<int32_t>(remainder));
    failed = written != static_cast<int32_t>(remainder);
    if (!failed) reportTaken(size);
    total += written;
  }
  dlg.m_lastTransfer.written = total;
  // Every write returned, but a connection may still hold the tail: the job may only call the
  // image sent once the printer has it. The wait lasts as long as the printer keeps taking bytes,
  // and the progress follows it there.
  if (!failed) {
    const int32_t notTaken = PortDrain([&dlg, size](int32_t waiting) {
      dlg.m_lastTransfer.taken = size - waiting;
      dlg.m_host.ProgressBytes(dlg.m_lastTransfer.taken, size);
      dlg.m_host.PumpMessages();
    });
    if (notTaken > 0) {
      failed = true;
      total -= std::min(notTaken, total);
    }
  }
  dlg.m_lastTransfer.end = PortEndingSoFar();
  dlg.m_lastTransfer.taken = failed ? std::min<int64_t>(dlg.m_lastTransfer.taken, total) : size;
  if (failed) dlg.ShowMessage(MsgId::TransferWriteFailed);
  PortClose();
  return total;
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
  return SendInBlocks(*this, portName, baud, bytes, frame::BlockSize(portName, false));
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
  return SendInBlocks(*this, portName, baud, bytes, frame::BlockSize(portName, true));
}
