// The "Wireless F/W" job: the firmware of the printer's Bluetooth or WiFi module, chosen with FILE
// OPEN as that module's, goes out whole in one download frame over USB: the bytes FILE OPEN read,
// judged before the printer is touched. The printer names its module before the operator is asked,
// and every way out leaves the port closed and ends the wait cursor.
#include "jobs/wireless_job.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/printer_queries.h"
#include "engine/stop_request.h"
#include "engine/transfer.h"
#include "engine/wait_cursor.h"
#include "link/download_frame.h"
#include "link/port_names.h"
#include "printer/identify_result.h"
#include "printer/model_rules.h"
#include "util/printable_text.h"
#include "util/text.h"

namespace {

// The last three characters are b, i, n in either case; no dot is needed before them.
bool EndsInBin(std::string_view name) {
  if (name.size() < 3) return false;
  return EqualsIgnoringCase(name.substr(name.size() - 3), "bin");
}

// From the port check to the transfer, once the file is judged: the transfer's result, or nullopt
// when the job ended before sending, after its message or the identification's.
std::optional<int32_t> IdentifyAskSend(const WirelessRequest& request, PortLink& link,
                                       JobWindow& window, const QueueMoves& queues) {
  const WaitCursor cursor(window.host());
  const PortChoice& port = request.port;
  if (port.port != kUsbPortItem) {
    window.Show(MsgId::WirelessUsbOnly);
    return std::nullopt;
  }
  // The print system's usb backend would take the printer from under the download for a receipt
  // printed meanwhile, so the printer's own queues hold their jobs until it is over.
  const std::optional<ScopedQueueMove> held = queues.Hold(port.port);
  const ChosenFile& file = request.file;
  const PortConfig config = port.Config(port.Baud(), port.flowControl);
  const IdentifyRequest asking{config,     kWirelessModuleJob,
                               file.model, file.fmwModel,
                               file.rm52,  static_cast<int64_t>(file.bytes.size())};
  if (ModeBaseOf(IdentifyPrinter(link, asking, window).answer) != kWirelessModeBase)
    return std::nullopt;
  // The identification may find a WiFi module without looking at the file, so a Bluetooth file
  // can still meet a WiFi module here.
  if (window.facts().printerModel != file.model) {
    window.Show(MsgId::WirelessModuleMismatch);
    return std::nullopt;
  }
  // Only now is it known that the printer takes the file.
  window.host().Diagnostic("about to download " + PrintableText(file.path) + " (" +
                           std::string(ModuleName(file.model)) + " module firmware, " +
                           std::to_string(file.bytes.size()) + " bytes) to " + port.port);
  if (StoppedBeforeSending(link, window.host())) return std::nullopt;
  const MsgId question =
      file.model == kBluetoothModule ? MsgId::ConfirmBluetooth : MsgId::ConfirmWifi;
  if (window.Show(question) != MsgAnswer::Yes || StoppedBeforeSending(link, window.host())) {
    return std::nullopt;
  }
  return SendImage(link, config, port.port, kWirelessModuleJob, kWirelessModeBase, file.bytes,
                   window);
}

WirelessOutcome Finished(WirelessOutcome outcome, const JobWindow& window) {
  const MessageFacts& facts = window.facts();
  outcome.printer = {facts.printerToken, facts.printerModel, facts.exchangeFailure};
  outcome.transfer = facts.lastTransfer;
  return outcome;
}

}  // namespace

WirelessOutcome RunWirelessJob(const WirelessRequest& request, PortLink& link, JobWindow& window,
                               const QueueMoves& queues) {
  WirelessOutcome outcome;
  const ChosenFile& file = request.file;
  if (file.path.empty() || !EndsInBin(file.name)) {
    window.Show(MsgId::WirelessNoFile);
    return Finished(outcome, window);
  }
  if (!IsModuleModel(file.model)) {
    window.Show(MsgId::WirelessNotModuleFile);
    return Finished(outcome, window);
  }
  // The cursor has ended before the outcome is shown.
  const std::optional<int32_t> written = IdentifyAskSend(request, link, window, queues);
  if (!written) return Finished(outcome, window);
  if (*written != static_cast<int32_t>(file.bytes.size() + frame::kOverhead)) {
    window.Show(MsgId::WirelessNotDownloaded);
    return Finished(outcome, window);
  }
  outcome.completed = true;
  window.Show(file.model == kBluetoothModule ? MsgId::BluetoothCompleted : MsgId::WifiCompleted);
  return Finished(outcome, window);
}
