// `vantorn firmware FILE`: FILE OPEN's selection of FILE, then the "Printer F/W" job, with the
// window's messages and questions on the console.
#include "cli/commands.h"
#include "cli/interrupt_guard.h"

ExitStatus RunFirmware(CommandContext& context) {
  if (context.options.arguments.size() != 1) {
    context.usageError = "firmware takes one FILE";
    return ExitStatus::Usage;
  }
  CVANTORNDlg& dlg = context.dlg;
  // An interrupt only ends the job on its ordinary way out, which gives moved queues back and
  // closes the port; a transfer already under way is finished, since a cut-off firmware image
  // leaves the printer unusable.
  const InterruptGuard guard;
  if (!dlg.SelectFirmwareFile(context.options.arguments[0])) return ExitStatus::Failed;
  const bool done = dlg.DownloadPrinterFirmware();
  if (context.options.json) context.report.emplace_back("completed", done);
  return done ? ExitStatus::Success : ExitStatus::Failed;
}
