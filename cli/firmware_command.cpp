// `vantorn firmware FILE`: FILE OPEN's selection of FILE, then the "Printer F/W" job, with the
// window's messages and questions on the console.
#include <chrono>
#include <string>

#include "cli/commands.h"
#include "cli/confirm.h"
#include "cli/download_report.h"
#include "cli/interrupt_guard.h"

ExitStatus RunFirmware(CommandContext& context) {
  if (context.options.arguments.size() != 1) {
    context.usageError = "firmware takes one FILE";
    return ExitStatus::Usage;
  }
  const auto started = std::chrono::steady_clock::now();
  CVANTORNDlg& dlg = context.dlg;
  dlg.m_bDryRun = context.options.dryRun;
  // An interrupt only ends the job on its ordinary way out, which gives moved queues back and
  // closes the port; a transfer already under way is finished, since a cut-off firmware image
  // leaves the printer unusable.
  const InterruptGuard guard;
  const std::string& path = context.options.arguments[0];
  const bool read = dlg.SelectFirmwareFile(path);
  NoteChosenFile(context, path, read);
  const bool done = read && dlg.DownloadPrinterFirmware();
  if (context.options.json) {
    ReportDownload(context, path, read, done, std::chrono::steady_clock::now() - started);
    context.report.emplace_back("dry_run", dlg.m_bDryRun);
  }
  return ConfirmAfterDownload(context, done ? ExitStatus::Success : ExitStatus::Failed);
}
