// The printer identification as a job asks it: each query asks printer/ with explicit inputs,
// shows the outcome's message and keeps what the jobs read afterwards in the window's facts.
#include "engine/printer_queries.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "engine/progress_text.h"
#include "engine/stop_request.h"
#include "link/download_frame.h"
#include "printer/identify.h"
#include "printer/printer_commands.h"

namespace {

using identification::LinkFailed;
using identification::Refused;

// Pairs a refusal of the printer rules with the message the window shows for it. The two enums
// stay independent, so the rules need to know nothing about messages.
struct RefusalRow {
  Refusal refusal;
  MsgId message;
};
// RefusalMessage counts on finding its refusal here, so a Refusal that can reach it needs a row.
// The array's size is part of its type: a thirteenth row does not compile until the 12 is raised,
// while a removed row with the 12 left in place would leave a zero-filled entry at the end.
constexpr std::array<RefusalRow, 12> kRefusalMessages{{
    {Refusal::ProceedInRecoveryMode, MsgId::ProceedInRecoveryMode},
    {Refusal::FirmwareModelMismatch, MsgId::FirmwareModelMismatch},
    {Refusal::WirelessRecoveryMode, MsgId::WirelessRecoveryMode},
    {Refusal::BluetoothFileOnWifi, MsgId::BluetoothFileOnWifi},
    {Refusal::WifiFileOnBluetooth, MsgId::WifiFileOnBluetooth},
    {Refusal::BluetoothStateUnexpected, MsgId::BluetoothStateUnexpected},
    {Refusal::WirelessVersionTooOld, MsgId::WirelessVersionTooOld},
    {Refusal::WirelessNoVersion, MsgId::WirelessNoVersion},
    {Refusal::WifiModuleNotFound, MsgId::WifiModuleNotFound},
    {Refusal::WirelessPrinterUnsupported, MsgId::WirelessPrinterUnsupported},
    {Refusal::FontRecoveryMode, MsgId::FontRecoveryMode},
    {Refusal::FontPrinterUnsupported, MsgId::FontPrinterUnsupported},
}};

// The link failures of the model token and marker exchanges; the probes have messages of their own.
MsgId ExchangeFailureMessage(ExchangeFailure code) {
  // There is no default case, so a compiler that checks switches over enums can point out an
  // enumerator added later. A value outside the cases falls through to the same message as
  // kNoModelReply.
  switch (code) {
    case ExchangeFailure::kPortNotOpened:
      return MsgId::PortUnableToConnect;
    case ExchangeFailure::kCommandNotWritten:
      return MsgId::IdentifyNotWritten;
    case ExchangeFailure::kFirstReplyRefused:
      return MsgId::FirstReplyRefused;
    case ExchangeFailure::kNoModelReply:
      break;
  }
  return MsgId::NoModelReply;
}

// The window says it is asking the printer for as long as a question waits for its answer, and no
// longer: a message that follows stands alone.
class AskingPrinter {
 public:
  AskingPrinter(JobWindow& window, const PortConfig& config) : host_(window.host()) {
    host_.ShowStatus(StatusText(StatusId::AskingPrinter, window.korean(), config.name));
  }
  // Clearing in the destructor takes the status down on whichever way the question ends, including
  // an exception.
  ~AskingPrinter() { host_.ShowStatus({}); }
  // A copy would clear the status line when it died, while the first object's question was still
  // waiting.
  AskingPrinter(const AskingPrinter&) = delete;
  AskingPrinter& operator=(const AskingPrinter&) = delete;

 private:
  WindowHost& host_;
};

// Runs the question with the status line up. The result is built before asking is destroyed, and
// asking is destroyed before the caller gets control, so a message box the caller opens next comes
// after the status is cleared. Messages therefore belong after the call, not inside the question.
template <typename Question>
auto Asked(JobWindow& window, const PortConfig& config, Question question) {
  const AskingPrinter asking(window, config);
  return question();
}

LinkFailed LinkFailedOf(const Failure<ExchangeFailure>& failure) {
  return {failure.code, failure.reason};
}

// The printer's new code goes in first: a refusal's details name it.
Identification Apply(JobWindow& window, const Verdict& verdict) {
  // Without a new code in the verdict, the model the caller stored from the token stays. For token
  // _BX770RM, the facts hold 12 until an accepted Bluetooth answer turns them into 50.
  if (verdict.printerModel) window.facts().printerModel = *verdict.printerModel;
  // A verdict may refuse and still have nothing to show: the marked query's three-byte answer
  // comes back as refused with no message.
  if (const std::optional<Refusal> refusal = RefusalOf(verdict.result)) {
    window.Show(RefusalMessage(*refusal));
  }
  return verdict.result;
}

// A wireless module probe: open, the probe, one read of up to replySize bytes, afterReply (if
// any) once the reply is in, close; the reply, or the link failure after its message.
std::variant<ProbeReply, LinkFailed> ProbeModule(PortLink& link, const PortConfig& config,
                                                 std::span<const uint8_t> probe, int32_t replySize,
                                                 std::span<const uint8_t> afterReply,
                                                 JobWindow& window) {
  Result<ProbeReply, ExchangeFailure> probed = Asked(
      window, config, [&] { return QueryModule(link, config, probe, replySize, afterReply); });
  if (!probed) {
    const LinkFailed failed = LinkFailedOf(probed.failure());
    // Asked before a message is chosen: when it holds, the job gets the link failure and the user
    // sees no box about the port.
    if (StoppedBeforeSending(link, window.host())) return failed;
    if (failed.code == ExchangeFailure::kPortNotOpened) {
      window.ShowOpenFailed(MsgId::ProbePortUnableToConnect, link);
    } else {
      window.Show(MsgId::ProbeNotWritten);
    }
    return failed;
  }
  // An empty reply can arrive here as a success, since silence on a serial line is itself an
  // answer for the Bluetooth verdict. The verdict functions have to cope with zero bytes.
  return std::move(probed.value());
}

std::variant<ProbeReply, LinkFailed> ProbeBluetoothState(PortLink& link, const PortConfig& config,
                                                         JobWindow& window) {
  // The empty span means that nothing is sent after the reply, unlike the WiFi probe, which has to
  // switch its module back.
  return ProbeModule(link, config, printer_wire::kBluetoothStateProbe,
                     printer_wire::kBluetoothReplySize, {}, window);
}

std::variant<ProbeReply, LinkFailed> ProbeWifiModule(PortLink& link, const PortConfig& config,
                                                     JobWindow& window) {
  // The module goes back to normal whatever it answered.
  return ProbeModule(link, config, printer_wire::kWifiProbeOn, printer_wire::kWifiReplySize,
                     printer_wire::kWifiProbeOff, window);
}

}  // namespace

MsgId RefusalMessage(Refusal refusal) {
  const auto* row = std::find_if(kRefusalMessages.begin(), kRefusalMessages.end(),
                                 [refusal](const RefusalRow& r) { return r.refusal == refusal; });
  return row->message;
}

std::variant<std::string, LinkFailed> ExchangeModelToken(PortLink& link, const PortConfig& config,
                                                         JobWindow& window) {
  // Both facts are cleared before asking, so a failed exchange leaves no token from an earlier
  // printer and a successful one leaves no old failure reason.
  window.facts().printerToken.clear();
  window.facts().exchangeFailure.clear();
  const Result<std::string, ExchangeFailure> reply =
      Asked(window, config, [&] { return QueryModelToken(link, config); });
  if (!reply) {
    // Stored ahead of the stop check, so the reason is in the facts even when no message is shown.
    window.facts().exchangeFailure = reply.failure().reason;
    const LinkFailed failed = LinkFailedOf(reply.failure());
    if (StoppedBeforeSending(link, window.host())) return failed;
    window.ShowOpenFailed(ExchangeFailureMessage(failed.code), link);
    return failed;
  }
  window.facts().printerToken = reply.value();
  return reply.value();
}

IdentifyOutcome IdentifyPrinter(PortLink& link, const IdentifyRequest& request, JobWindow& window) {
  window.facts().printerModel = 0;
  auto exchanged = ExchangeModelToken(link, request.config, window);
  // The boot flag stays empty, which tells the caller that the printer never said whether it is in
  // recovery mode. Zero would claim that it is not.
  if (auto* failed = std::get_if<LinkFailed>(&exchanged)) return {std::move(*failed), {}, {}};
  const std::string& token = std::get<std::string>(exchanged);

  const int printerModel = PrinterModelFromToken(token);
  // Stored before the verdict, so a refusal without a code of its own still reports the printer's
  // model. The local copy keeps the token's model for the rules even if Apply replaces the fact.
  window.facts().printerModel = printerModel;
  const int32_t bootFlag = IsRecoveryToken(token) ? 1 : 0;

  // A job kind that matches neither branch below takes this default verdict to Apply.
  Verdict verdict;
  if (request.jobKind == kFirmwareJob) {
    verdict = FirmwareVerdict(request.fileModel, printerModel, bootFlag, request.rm52);
  } else if (request.jobKind == kWirelessModuleJob) {
    // The token may settle the matter without a probe: _NA19V503 is refused at once, while
    // _NA19V504 goes on to the WiFi probe. In recovery mode, _BX770RM_JOSKEWV is refused with no
    // probe sent.
    const WirelessPlan plan = PlanWireless(printerModel, bootFlag, token);
    std::variant<ProbeReply, LinkFailed> probed;
    switch (plan.probe) {
      case WirelessProbe::None:
        verdict = plan.verdict;
        break;
      case WirelessProbe::BluetoothState:
        probed = ProbeBluetoothState(link, request.config, window);
        // The token exchange has already succeeded here, so the boot flag is known and goes back
        // along with the probe's link failure.
        if (auto* failed = std::get_if<LinkFailed>(&probed)) return {*failed, bootFlag, {}};
        verdict = BluetoothStateVerdict(request.fileModel, std::get<ProbeReply>(probed).count,
                                        std::get<ProbeReply>(probed).bytes);
        break;
      case WirelessProbe::WifiModule:
        probed = ProbeWifiModule(link, request.config, window);
        if (auto* failed = std::get_if<LinkFailed>(&probed)) return {*failed, bootFlag, {}};
        verdict = WifiModuleVerdict(std::get<ProbeReply>(probed).bytes);
        break;
    }
  }
  return {Apply(window, verdict), bootFlag, {}};
}

IdentifyOutcome IdentifyMarkedPrinter(PortLink& link, const IdentifyRequest& request,
                                      JobWindow& window) {
  window.facts().printerModel = 0;
  window.facts().printerToken.clear();
  const Result<MarkedReply, ExchangeFailure> reply = Asked(window, request.config, [&] {
    return QueryMarkedPrinter(link, request.config, request.fileLength);
  });
  if (!reply) {
    const LinkFailed failed = LinkFailedOf(reply.failure());
    if (StoppedBeforeSending(link, window.host())) return {failed, {}, {}};
    window.ShowOpenFailed(ExchangeFailureMessage(failed.code), link);
    return {failed, {}, {}};
  }
  // Kept before the exchange is judged, so the token is in the facts for the refusals below as
  // well.
  window.facts().printerToken = reply.value().token;
  // The message is shown directly because no rule was consulted. The model in the facts stays 0.
  if (reply.value().exchange == MarkedExchange::NoLengthToAnnounce) {
    window.Show(MsgId::FileOpenFailed);
    return {Refused{}, {}, {}};
  }
  const bool started = reply.value().exchange == MarkedExchange::Started;
  // This query does not look for a recovery token, so it reports no boot flag.
  return {
      Apply(window, MarkedVerdict(request.jobKind, started, request.fileModel, request.fmwModel)),
      {},
      {}};
}

IdentifyOutcome QueryFontCapability(PortLink& link, const IdentifyRequest& request,
                                    JobWindow& window) {
  // The request is const and may be used again by its owner, so flow control is switched off in a
  // copy. The exchange below must be given this copy, not request.config.
  PortConfig config = request.config;
  config.flowControl = 0;
  window.facts().printerModel = 0;
  auto exchanged = ExchangeModelToken(link, config, window);
  if (auto* failed = std::get_if<LinkFailed>(&exchanged)) return {std::move(*failed), {}, {}};
  const std::string& token = std::get<std::string>(exchanged);

  const int printerModel = FontPrinterModelFromToken(token);
  window.facts().printerModel = printerModel;
  const int32_t bootFlag = IsRecoveryToken(token) ? 1 : 0;
  // Checked after the exchange, so another job kind still leaves the token and model in the facts
  // and gets its boot flag, but is refused without a message.
  if (request.jobKind != kFontJob) return {Refused{}, bootFlag, {}};
  const FontPlan plan = PlanFont(token, printerModel, bootFlag, request.fileModel);
  // The family is handed back even when the verdict refuses: _ZULBIG5 is refused with family 1,
  // whereas a printer in recovery mode gets none.
  IdentifyOutcome outcome{{}, bootFlag, plan.family};
  outcome.answer = Apply(window, plan.verdict);
  return outcome;
}
