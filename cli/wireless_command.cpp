// `vantorn wireless --module bluetooth|wifi FILE`: FILE OPEN's selection of FILE as that module's
// firmware, then the "Wireless F/W" job, with the window's messages and questions on the console.
#include <chrono>
#include <string>

#include "cli/commands.h"
#include "cli/confirm.h"
#include "cli/download_report.h"
#include "cli/interrupt_guard.h"
#include "jobs/wireless_job.h"
#include "printer/model_rules.h"

ExitStatus RunWireless(CommandContext& context) {
  const GlobalOptions& options = context.options;
  if (options.arguments.size() != 1) {
    context.usageError = "wireless takes one FILE";
    return ExitStatus::Usage;
  }
  if (options.module.empty()) {
    context.usageError = "wireless needs --module bluetooth or --module wifi";
    return ExitStatus::Usage;
  }
  // The job has no dry run; going ahead regardless would send what was only to be judged.
  if (options.dryRun) {
    context.usageError = "--dry-run is for firmware; wireless has none";
    return ExitStatus::Usage;
  }
  const auto started = std::chrono::steady_clock::now();
  // As for firmware: an interrupt ends the job before the file goes out, never half-way through.
  const InterruptGuard guard;
  const std::string& path = options.arguments[0];
  const int module = options.module == "bluetooth" ? kBluetoothModule : kWifiModule;
  FileSelection chosen;
  const bool read = ChooseFile(chosen, path, module, context.host, context.korean);
  const WirelessRequest request{context.port, ChosenFileOf(chosen)};
  NoteChosenFile(context, path, read, request.file.bytes);
  JobSummary& job = context.job;
  job.port = request.port;
  job.file = request.file;
  bool done = false;
  if (read) {
    JobWindow window = context.Window(request.file);
    const WirelessOutcome outcome =
        RunWirelessJob(request, context.link, window, QueueMoves(context.queues));
    done = outcome.completed;
    job.KeepPrinterAndTransfer(outcome);
  }
  if (options.json) {
    ReportDownload(context, path, read, done, std::chrono::steady_clock::now() - started);
    context.report.emplace_back("module", options.module);
  }
  const ExitStatus status = done ? ExitStatus::Success : ExitStatus::Failed;
  return ConfirmAfterDownload(context, status,
                              module == kWifiModule ? kWifiConfirmTimeout : kConfirmTimeout);
}
