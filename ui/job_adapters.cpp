// The dialog as the window's state around the jobs: it reads its controls and FILE OPEN's choice
// into a job's request, and keeps what the job's outcome says. Only these members and the rest of
// ui/ write the dialog's fields.
#include "engine/printer_queries.h"
#include "engine/transfer.h"
#include "link/download_frame.h"
#include "ui/dialog.h"

// Moves values between the dialog's members and what the jobs work with. A request is filled from
// the controls and the file fields before a job runs, and afterwards the matching Apply member
// writes back what the outcome reports. The Identify, Query and Transfer members make an engine
// call themselves: they build a JobWindow from the current facts, run the call on it, then store
// the window's facts in the dialog. Both routes update the printer's token and model, the exchange
// failure and the last transfer, which the next Facts() hands to message texts and jobs.
void CVANTORNDlg::Choose(const WindowChoices& choices) {
  if (choices.port) m_cbPort.SetCurSel(m_cbPort.FindStringExact(*choices.port));
  if (choices.address) m_ipAddr.address = *choices.address;
  if (choices.tcpPort) m_nTcpPort = *choices.tcpPort;
  if (choices.baud) m_cbBaud.SetCurSel(m_cbBaud.FindStringExact(*choices.baud));
  if (choices.korean) m_bKorean = *choices.korean;
}

PortChoice CVANTORNDlg::ChosenPort() const {
  return {m_cbPort.GetText(), m_cbBaud.GetText(), m_cbFlow.GetCurSel(), m_ipAddr.address,
          m_nTcpPort};
}

ChosenFile CVANTORNDlg::ChosenFileState() const {
  return {m_strFilePath, m_strFileName, m_fileBytes,  m_nFileModel,
          m_nFmwModel,   m_nFileKind,   m_strFileTag, m_bFileRm52};
}

MessageFacts CVANTORNDlg::Facts() const {
  return {m_cbPort.GetText(),   m_strFileName, m_strFilePath,     m_nFileModel,
          m_nFileKind,          m_strFileTag,  m_strPrinterToken, m_nPrinterModel,
          m_strExchangeFailure, m_lastTransfer};
}

JobWindow CVANTORNDlg::Window() const {
  return {m_host, m_bKorean != 0, Facts()};
}

// Copies back four of the ten values Facts() gives out. The port and file values stay with the
// controls and FILE OPEN, so a call cannot change the operator's choice this way.
void CVANTORNDlg::KeepFacts(const MessageFacts& facts) {
  m_strPrinterToken = facts.printerToken;
  m_nPrinterModel = facts.printerModel;
  m_strExchangeFailure = facts.exchangeFailure;
  m_lastTransfer = facts.lastTransfer;
}

// Sets the same four members as KeepFacts, but from a job's outcome; a fact added to one belongs
// in the other too.
void CVANTORNDlg::KeepPrinter(const PrinterFacts& printer, const TransferReport& transfer) {
  m_strPrinterToken = printer.token;
  m_nPrinterModel = printer.model;
  m_strExchangeFailure = printer.exchangeFailure;
  m_lastTransfer = transfer;
}

std::string CVANTORNDlg::MessageDetails(MsgId id) const {
  return MessageDetailsFor(id, Facts());
}

FirmwareRequest CVANTORNDlg::MakeFirmwareRequest(bool dryRun) const {
  return {ChosenPort(), ChosenFileState(), dryRun};
}

void CVANTORNDlg::ApplyFirmwareOutcome(const FirmwareOutcome& outcome) {
  // A model taken from the name replaces both model fields, so later requests carry the same value
  // in each.
  if (outcome.nameModel) m_nFileModel = m_nFmwModel = *outcome.nameModel;
  if (outcome.portRead) (void)ReadPortChoice();
  // Unless the outcome says asked, the mode of an earlier job stays. The printer facts below are
  // replaced either way, also after a job that ended early.
  if (outcome.asked) m_nDownloadMode = kFirmwareJob;
  KeepPrinter(outcome.printer, outcome.transfer);
  // The counters count this session's completed downloads; the system showed them but never
  // counted.
  if (outcome.counted) SetDlgItemText(kIdFirmwareCount, std::to_string(++m_nFirmwareCount));
}

WirelessRequest CVANTORNDlg::MakeWirelessRequest() const {
  return {ChosenPort(), ChosenFileState()};
}

void CVANTORNDlg::ApplyWirelessOutcome(const WirelessOutcome& outcome) {
  if (outcome.portRead) (void)ReadPortChoice();
  if (outcome.asked) m_nDownloadMode = kWirelessModuleJob;
  KeepPrinter(outcome.printer, outcome.transfer);
}

FontRequest CVANTORNDlg::MakeFontRequest() const {
  return {ChosenPort(), m_nFileModel};
}

// Unlike the firmware and wireless jobs, the download mode here follows portRead, not an asked
// flag. The count is raised before it is shown, so the first completed download shows 1.
void CVANTORNDlg::ApplyFontOutcome(const FontOutcome& outcome) {
  if (outcome.portRead) {
    (void)ReadPortChoice();
    // A network printer is reached by its address.
    if (PortKindOf(m_strPortItem) == PortKind::Tcp) m_strPort = m_ipAddr.GetText();
    m_nDownloadMode = kFontJob;
  }
  KeepPrinter(outcome.printer, outcome.transfer);
  if (outcome.report.completed) SetDlgItemText(kIdFontCount, std::to_string(++m_nFontCount));
}

PatternRequest CVANTORNDlg::MakePatternRequest() const {
  return {ChosenPort(), m_chkSelf.checked};
}

// A pattern that was not printed leaves the last transfer as it was, and the printer's token and
// model are not touched in either case.
void CVANTORNDlg::ApplyPatternOutcome(const PatternOutcome& outcome) {
  if (outcome.printed) m_lastTransfer = outcome.transfer;
}

namespace {

// The members' own form: the dialog's port choice and facts, kept afterwards.
template <typename Sender>
int32_t SendFromDialog(CVANTORNDlg& dlg, const std::string& portName, int32_t baud,
                       const Sender& send) {
  // The window has to outlive send, because the facts are read from it afterwards. If send throws,
  // KeepFacts is skipped and the dialog keeps its former facts.
  JobWindow window = dlg.Window();
  const int32_t sent = send(dlg.PortConfigFor(portName, baud, dlg.m_cbFlow.GetCurSel()), window);
  dlg.KeepFacts(window.facts());
  return sent;
}

IdentifyRequest RequestOf(const CVANTORNDlg& dlg, const PortConfig& config, int32_t jobKind) {
  return {config,          jobKind,         dlg.m_nFileModel,
          dlg.m_nFmwModel, dlg.m_bFileRm52, static_cast<int64_t>(dlg.m_fileBytes.size())};
}

}  // namespace

Identification CVANTORNDlg::IdentifyPrinter(const std::string& portName, int32_t baud,
                                            int32_t jobKind, int32_t& bootFlag) {
  JobWindow window = Window();
  // The leading :: picks the free function; without it the name would find this member instead.
  const IdentifyOutcome outcome = ::IdentifyPrinter(
      RequestOf(*this, PortConfigFor(portName, baud, m_cbFlow.GetCurSel()), jobKind), window);
  KeepFacts(window.facts());
  // Written only when the outcome holds a flag, so the caller must give bootFlag a starting value.
  if (outcome.bootFlag) bootFlag = *outcome.bootFlag;
  return outcome.answer;
}

Identification CVANTORNDlg::IdentifyMarkedPrinter(const std::string& portName, int32_t baud,
                                                  int32_t jobKind) {
  JobWindow window = Window();
  const IdentifyOutcome outcome = ::IdentifyMarkedPrinter(
      RequestOf(*this, PortConfigFor(portName, baud, m_cbFlow.GetCurSel()), jobKind), window);
  KeepFacts(window.facts());
  return outcome.answer;
}

Identification CVANTORNDlg::QueryFontCapability(const std::string& portName, int32_t baud,
                                                int32_t jobKind, int32_t& fontFamily,
                                                int32_t& bootFlag) {
  JobWindow window = Window();
  // Passes 0 where the other calls pass the flow control's selection, so the operator's choice
  // there has no effect on this query.
  const IdentifyOutcome outcome =
      ::QueryFontCapability(RequestOf(*this, PortConfigFor(portName, baud, 0), jobKind), window);
  KeepFacts(window.facts());
  if (outcome.bootFlag) bootFlag = *outcome.bootFlag;
  if (outcome.fontFamily) fontFamily = *outcome.fontFamily;
  return outcome.answer;
}

int32_t CVANTORNDlg::TransferImage(const std::string& portName, int32_t baud, int32_t jobKind,
                                   int32_t modeBase, const uint8_t* payload, int32_t length) {
  // Checked before the cast below, which would turn a length of -1 into the largest size_t. A null
  // payload with length 0 passes and becomes an empty span.
  if (length < 0 || (payload == nullptr && length > 0)) {
    ShowMessage(MsgId::TransferWriteFailed);
    return 0;
  }
  const std::span<const uint8_t> bytes(payload, static_cast<size_t>(length));
  // Capturing by reference holds because SendFromDialog calls the lambda before it returns.
  return SendFromDialog(*this, portName, baud, [&](const PortConfig& config, JobWindow& window) {
    return SendImage(config, portName, jobKind, modeBase, bytes, window);
  });
}

// The job kind and mode base are accepted but left unnamed, as a raw send uses neither.
int32_t CVANTORNDlg::TransferRawImage(const std::string& portName, int32_t baud, int32_t, int32_t,
                                      const uint8_t* payload, int32_t length) {
  // Stricter than TransferImage: a null payload is refused here even when length is 0.
  if (length < 0 || payload == nullptr) {
    ShowMessage(MsgId::TransferWriteFailed);
    return 0;
  }
  const std::span<const uint8_t> bytes(payload, static_cast<size_t>(length));
  return SendFromDialog(*this, portName, baud, [&](const PortConfig& config, JobWindow& window) {
    return SendRawImage(config, portName, bytes, window);
  });
}
