// The printer identification exchanges of the main dialog. Each reads like the printer's side of
// the conversation; what the replies mean is decided by the pure rules in model_rules.h.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <optional>
#include <span>

#include "link/download_frame.h"
#include "printer/model_rules.h"
#include "printer/model_token.h"
#include "printer/printer_commands.h"
#include "ui/dialog.h"

namespace {

using Buffer = std::array<uint8_t, printer_wire::kReplyBufferSize>;

template <size_t N>
int32_t Write(const std::array<uint8_t, N>& command) {
  return PortWrite(command.data(), static_cast<int32_t>(N));
}

// Only silence (0) is asked again; a failed read counts as a reply.
int32_t ReadOnceMore(Buffer& buffer, int32_t capacity) {
  const int32_t count = PortRead(buffer.data(), capacity);
  return count != 0 ? count : PortRead(buffer.data(), capacity);
}

// The length of a regular file, or nullopt when it cannot be opened.
std::optional<int64_t> FileLength(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  close(fd);
  if (!regular) return std::nullopt;
  return static_cast<int64_t>(info.st_size);
}

}  // namespace

int32_t CVANTORNDlg::ExchangeModelToken(const PortConfig& config, std::string& token) {
  m_strPrinterToken.clear();
  if (!PortOpenWithOneRetry(config)) {
    ShowMessage(MsgId::PortUnableToConnect);
    return -1;
  }
  if (Write(printer_wire::kIdentify) <= 0) {
    PortClose();
    ShowMessage(MsgId::IdentifyNotWritten);
    return -2;
  }
  Buffer buffer{};
  const int32_t first = PortRead(buffer.data(), printer_wire::kFirstReplySize);
  FirstReply verdict = ClassifyFirstReply(first, std::span<const uint8_t, 4>(buffer.data(), 4));
  if (verdict == FirstReply::AcceptedUnlessExtraReadFails) {
    verdict = PortRead(buffer.data(), 1) < 0 ? FirstReply::Refused : FirstReply::Accepted;
  }
  if (verdict != FirstReply::Accepted) {
    ShowMessage(MsgId::FirstReplyRefused);
    PortClose();
    return -3;
  }
  (void)Write(printer_wire::kModelQuery);
  const int32_t count = ReadOnceMore(buffer, printer_wire::kModelReplySize);
  PortClose();
  if (count == 0) {
    ShowMessage(MsgId::NoModelReply);
    return -4;
  }
  // Only what this reply delivered: the first reply's bytes must not pass for a model.
  token = ModelToken(ReceivedBytes(buffer, count));
  m_strPrinterToken = token;
  return 0;
}

int32_t CVANTORNDlg::IdentifyPrinter(const std::string& portName, int32_t baud, int32_t jobKind,
                                     int32_t& bootFlag) {
  const PortConfig config = PortConfigFor(portName, baud, m_cbFlow.GetCurSel());
  m_nPrinterModel = 0;
  std::string token;
  const int32_t exchanged = ExchangeModelToken(config, token);
  if (exchanged < 0) return exchanged;

  m_nPrinterModel = PrinterModelFromToken(token);
  bootFlag = IsRecoveryToken(token) ? 1 : 0;

  Verdict verdict;
  if (jobKind == kFirmwareJob) {
    verdict = FirmwareVerdict(m_nFileModel, m_nPrinterModel, bootFlag, g_bRm52Seen);
  } else if (jobKind == kWirelessModuleJob) {
    const WirelessPlan plan = PlanWireless(m_nPrinterModel, bootFlag, token);
    ProbeReply reply;
    switch (plan.probe) {
      case WirelessProbe::None:
        verdict = plan.verdict;
        break;
      case WirelessProbe::BluetoothState:
        if (const int32_t failed = ProbeBluetoothState(config, reply); failed != 0) return failed;
        verdict = BluetoothStateVerdict(m_nFileModel, reply.count, reply.bytes);
        break;
      case WirelessProbe::WifiModule:
        if (const int32_t failed = ProbeWifiModule(config, reply); failed != 0) return failed;
        verdict = WifiModuleVerdict(reply.bytes);
        break;
    }
  }
  if (verdict.printerModel) m_nPrinterModel = *verdict.printerModel;
  if (verdict.message) ShowMessage(*verdict.message);
  return verdict.result;
}

int32_t CVANTORNDlg::ProbeBluetoothState(const PortConfig& config, ProbeReply& reply) {
  return ProbeModule(config, printer_wire::kBluetoothStateProbe, printer_wire::kBluetoothReplySize,
                     {}, reply);
}

int32_t CVANTORNDlg::ProbeWifiModule(const PortConfig& config, ProbeReply& reply) {
  // The module goes back to normal whatever it answered.
  return ProbeModule(config, printer_wire::kWifiProbeOn, printer_wire::kWifiReplySize,
                     printer_wire::kWifiProbeOff, reply);
}

int32_t CVANTORNDlg::ProbeModule(const PortConfig& config, std::span<const uint8_t> probe,
                                 int32_t replySize, std::span<const uint8_t> afterReply,
                                 ProbeReply& reply) {
  if (!PortOpenWithOneRetry(config)) {
    ShowMessage(MsgId::ProbePortUnableToConnect);
    return -1;
  }
  if (PortWrite(probe.data(), static_cast<int32_t>(probe.size())) <= 0) {
    ShowMessage(MsgId::ProbeNotWritten);
    PortClose();
    return -2;
  }
  Buffer buffer{};
  reply.count = PortRead(buffer.data(), replySize);
  if (!afterReply.empty()) {
    (void)PortWrite(afterReply.data(), static_cast<int32_t>(afterReply.size()));
  }
  PortClose();
  const std::span<const uint8_t> received = ReceivedBytes(buffer, reply.count);
  reply.bytes.assign(received.begin(), received.end());
  return 0;
}

int32_t CVANTORNDlg::IdentifyMarkedPrinter(const std::string& portName, int32_t baud,
                                           int32_t jobKind) {
  const PortConfig config = PortConfigFor(portName, baud, m_cbFlow.GetCurSel());
  m_nPrinterModel = 0;
  m_strPrinterToken.clear();
  if (!PortOpenWithOneRetry(config)) {
    ShowMessage(MsgId::PortUnableToConnect);
    return -1;
  }
  (void)Write(printer_wire::kMarkerQuery);
  Buffer buffer{};
  const int32_t count = ReadOnceMore(buffer, printer_wire::kModelReplySize);
  if (count == 0) {
    PortClose();
    ShowMessage(MsgId::NoModelReply);
    return -4;
  }
  const std::string token = ModelToken(ReceivedBytes(buffer, count));
  m_strPrinterToken = token;
  if (token.find(kFileMarker) != std::string::npos) {
    // Without the file's length there is nothing true to announce, and no image can follow.
    const std::optional<int64_t> length = FileLength(m_strFilePath);
    const auto announcement = length ? LengthAnnouncement(*length) : std::nullopt;
    if (!announcement) {
      PortClose();
      ShowMessage(MsgId::FileOpenFailed);
      return 0;
    }
    (void)PortWrite(announcement->data(), static_cast<int32_t>(announcement->size()));
    if (PortRead(buffer.data(), printer_wire::kModelReplySize) == printer_wire::kLengthAnswerSize) {
      (void)Write(printer_wire::kMarkerStart);
      if (m_nFileModel == m_nFmwModel && (m_nFileModel == 30 || m_nFileModel == 31)) {
        m_nPrinterModel = m_nFileModel;
      }
    }
  }
  if (jobKind == kFirmwareJob && m_nFileModel == m_nPrinterModel &&
      (m_nFileModel == 30 || m_nFileModel == 31)) {
    return 100;
  }
  return 0;
}
