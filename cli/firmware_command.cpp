// `vantorn firmware FILE`: FILE OPEN's selection of FILE, then the "Printer F/W" job, with the
// window's messages and questions on the console.
#include <chrono>
#include <string>

#include "cli/commands.h"
#include "cli/confirm.h"
#include "cli/download_report.h"
#include "cli/interrupt_guard.h"
#include "jobs/firmware_job.h"

ExitStatus RunFirmware(CommandContext& context) {
  if (context.options.arguments.size() != 1) {
    context.usageError = "firmware takes one FILE";
    return ExitStatus::Usage;
  }
  const auto started = std::chrono::steady_clock::now();
  // An interrupt only ends the job on its ordinary way out, which gives moved queues back and
  // closes the port; a transfer already under way is finished, since a cut-off firmware image
  // leaves the printer unusable.
  const InterruptGuard guard;
  const std::string& path = context.options.arguments[0];
  FileSelection chosen;
  const bool read = ChooseFile(chosen, path, 0, context.host, context.korean);
  const FirmwareRequest request{context.port, ChosenFileOf(chosen), context.options.dryRun, true};
  NoteChosenFile(context, path, read, request.file.bytes);
  JobSummary& job = context.job;
  job.port = request.port;
  job.file = request.file;
  job.dryRun = request.dryRun;
  bool done = false;
  if (read) {
    JobWindow window = context.Window(request.file);
    const FirmwareOutcome outcome =
        RunFirmwareJob(request, context.link, window, QueueMoves(context.queues));
    done = outcome.completed;
    if (outcome.nameModel) job.file.model = job.file.fmwModel = *outcome.nameModel;
    job.KeepPrinterAndTransfer(outcome);
  }
  if (context.options.json) {
    ReportDownload(context, path, read, done, std::chrono::steady_clock::now() - started);
    context.report.emplace_back("dry_run", request.dryRun);
  }
  return ConfirmAfterDownload(context, done ? ExitStatus::Success : ExitStatus::Failed);
}
