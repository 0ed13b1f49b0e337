// The dialog's side of the printer identification: each member reads the dialog, asks printer/
// with explicit inputs, shows the outcome's message and keeps what the jobs read afterwards
// (m_nPrinterModel, m_strPrinterToken, the boot flag).
#include "ui/printer_queries.h"

#include "link/download_frame.h"
#include "printer/identify.h"
#include "printer/identify_result.h"
#include "printer/printer_commands.h"
#include "ui/dialog.h"

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// refusal added without a message.
MsgId RefusalMessage(Refusal refusal) {
  switch (refusal) {
    case Refusal::ProceedInRecoveryMode:
      return MsgId::ProceedInRecoveryMode;
    case Refusal::FirmwareModelMismatch:
      return MsgId::FirmwareModelMismatch;
    case Refusal::WirelessRecoveryMode:
      return MsgId::WirelessRecoveryMode;
    case Refusal::BluetoothFileOnWifi:
      return MsgId::BluetoothFileOnWifi;
    case Refusal::WifiFileOnBluetooth:
      return MsgId::WifiFileOnBluetooth;
    case Refusal::BluetoothStateUnexpected:
      return MsgId::BluetoothStateUnexpected;
    case Refusal::WirelessVersionTooOld:
      return MsgId::WirelessVersionTooOld;
    case Refusal::WirelessNoVersion:
      return MsgId::WirelessNoVersion;
    case Refusal::WifiModuleNotFound:
      return MsgId::WifiModuleNotFound;
    case Refusal::WirelessPrinterUnsupported:
      return MsgId::WirelessPrinterUnsupported;
    case Refusal::FontRecoveryMode:
      return MsgId::FontRecoveryMode;
    case Refusal::FontPrinterUnsupported:
      return MsgId::FontPrinterUnsupported;
  }
  return MsgId::FirmwareModelMismatch;  // unreachable: every refusal has its row above
}

namespace {

// The link failures of the model token and marker exchanges; the probes have messages of their own.
MsgId ExchangeFailureMessage(int code) {
  // Codes without a case of their own, not just a missing reply, end in NoModelReply.
  switch (code) {
    case kPortNotOpened:
      return MsgId::PortUnableToConnect;
    case kCommandNotWritten:
      return MsgId::IdentifyNotWritten;
    case kFirstReplyRefused:
      return MsgId::FirstReplyRefused;
    default:
      return MsgId::NoModelReply;
  }
}

// The printer's new code goes in first: a refusal's details name it.
int32_t Apply(CVANTORNDlg& dlg, const Verdict& verdict) {
  // A verdict without a model leaves the code derived from the token in place.
  if (verdict.printerModel) dlg.m_nPrinterModel = *verdict.printerModel;
  if (verdict.refusal) dlg.ShowMessage(RefusalMessage(*verdict.refusal));
  return verdict.result;
}

}  // namespace

// Returns 0 with the token stored both in the argument and in the dialog, or the failure's code
// with its message already shown and the argument untouched.
int32_t CVANTORNDlg::ExchangeModelToken(const PortConfig& config, std::string& token) {
  // Cleared before the exchange, so a failure cannot be described with the previous printer's
  // token; MessageDetails reads an empty token as a printer not asked.
  m_strPrinterToken.clear();
  m_strExchangeFailure.clear();
  const Result<std::string> reply = QueryModelToken(config);
  if (!reply) {
    // Stored before the message is shown, because MessageDetails returns it for the write, first
    // reply and missing model failures.
    m_strExchangeFailure = reply.failure().reason;
    ShowMessage(ExchangeFailureMessage(reply.failure().code));
    return reply.failure().code;
  }
  token = reply.value();
  m_strPrinterToken = token;
  return 0;
}

// Asks for the token first, then lets the rules for the job kind judge it; a wireless job may need
// a second exchange with the module. bootFlag is written only once a token has arrived.
int32_t CVANTORNDlg::IdentifyPrinter(const std::string& portName, int32_t baud, int32_t jobKind,
                                     int32_t& bootFlag) {
  const PortConfig config = PortConfigFor(portName, baud, m_cbFlow.GetCurSel());
  // Zeroed first, so a failed exchange leaves no model code from an earlier printer.
  m_nPrinterModel = 0;
  std::string token;
  const int32_t exchanged = ExchangeModelToken(config, token);
  // Only negative codes count as failure here, so the link failure codes must stay below zero.
  if (exchanged < 0) return exchanged;

  m_nPrinterModel = PrinterModelFromToken(token);
  bootFlag = IsRecoveryToken(token) ? 1 : 0;

  Verdict verdict;
  if (jobKind == kFirmwareJob) {
    verdict = FirmwareVerdict(m_nFileModel, m_nPrinterModel, bootFlag, g_bRm52Seen);
  } else if (jobKind == kWirelessModuleJob) {
    // The token alone may settle the matter, in which case the plan carries the verdict; otherwise
    // it names the probe whose reply decides.
    const WirelessPlan plan = PlanWireless(m_nPrinterModel, bootFlag, token);
    ProbeReply reply;
    switch (plan.probe) {
      case WirelessProbe::None:
        verdict = plan.verdict;
        break;
      case WirelessProbe::BluetoothState:
        // A failed probe has already shown its message, so returning here skips Apply and keeps
        // the model code taken from the token.
        if (const int32_t failed = ProbeBluetoothState(config, reply); failed != 0) return failed;
        verdict = BluetoothStateVerdict(m_nFileModel, reply.count, reply.bytes);
        break;
      case WirelessProbe::WifiModule:
        if (const int32_t failed = ProbeWifiModule(config, reply); failed != 0) return failed;
        verdict = WifiModuleVerdict(reply.bytes);
        break;
    }
  }
  return Apply(*this, verdict);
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

// Shared by both probes. An empty afterReply, as the Bluetooth probe passes, stands for no closing
// command. The reply is written only on success.
int32_t CVANTORNDlg::ProbeModule(const PortConfig& config, std::span<const uint8_t> probe,
                                 int32_t replySize, std::span<const uint8_t> afterReply,
                                 ProbeReply& reply) {
  Result<ProbeReply> probed = QueryModule(config, probe, replySize, afterReply);
  if (!probed) {
    const int code = probed.failure().code;
    // Every failure other than an unopened port is shown as ProbeNotWritten, while the caller
    // still gets the exact code.
    ShowMessage(code == kPortNotOpened ? MsgId::ProbePortUnableToConnect : MsgId::ProbeNotWritten);
    return code;
  }
  reply = std::move(probed.value());
  return 0;
}

// Makes a single exchange of its own instead of calling ExchangeModelToken, since the file's
// length goes along with the query.
int32_t CVANTORNDlg::IdentifyMarkedPrinter(const std::string& portName, int32_t baud,
                                           int32_t jobKind) {
  const PortConfig config = PortConfigFor(portName, baud, m_cbFlow.GetCurSel());
  m_nPrinterModel = 0;
  m_strPrinterToken.clear();
  const Result<MarkedReply> reply =
      QueryMarkedPrinter(config, static_cast<int64_t>(m_fileBytes.size()));
  if (!reply) {
    ShowMessage(ExchangeFailureMessage(reply.failure().code));
    return reply.failure().code;
  }
  // Kept before the outcome is looked at, so that the details of a refusal below can quote the
  // token.
  m_strPrinterToken = reply.value().token;
  if (reply.value().exchange == MarkedExchange::NoLengthToAnnounce) {
    ShowMessage(MsgId::FileOpenFailed);
    return kRefused;
  }
  // Any outcome left other than Started reaches the rules as false, and they choose the refusal.
  const bool started = reply.value().exchange == MarkedExchange::Started;
  return Apply(*this, MarkedVerdict(jobKind, started, m_nFileModel, m_nFmwModel));
}

int32_t CVANTORNDlg::QueryFontCapability(const std::string& portName, int32_t baud, int32_t jobKind,
                                         int32_t& fontFamily, int32_t& bootFlag) {
  // Fonts always go without flow control, whatever the window's list shows.
  const PortConfig config = PortConfigFor(portName, baud, 0);
  m_nPrinterModel = 0;
  std::string token;
  const int32_t exchanged = ExchangeModelToken(config, token);
  if (exchanged < 0) return exchanged;

  // The code comes from the font mapping, not the one IdentifyPrinter uses, so m_nPrinterModel
  // depends on which query ran last.
  m_nPrinterModel = FontPrinterModelFromToken(token);
  bootFlag = IsRecoveryToken(token) ? 1 : 0;
  // Checked after the exchange: another job kind is refused without a message, yet the model code,
  // token and bootFlag are already filled in.
  if (jobKind != kFontJob) return kRefused;
  const FontPlan plan = PlanFont(token, m_nPrinterModel, bootFlag, m_nFileModel);
  // Without a family in the plan the caller's fontFamily keeps its earlier value.
  if (plan.family) fontFamily = *plan.family;
  return Apply(*this, plan.verdict);
}
