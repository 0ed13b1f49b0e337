// `vantorn firmware FILE`: FILE OPEN's selection of FILE, then the "Printer F/W" job, with the
// window's messages and questions on the console.
#include "cli/commands.h"
#include "cli/interrupt_guard.h"
#include "ui/file_select.h"
#include "util/sha256.h"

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
  const std::string& path = context.options.arguments[0];
  // Which file went to the printer, even when it has been replaced since.
  if (context.trace.IsOpen()) {
    context.trace.Note("file", path);
    const FirmwareFileRead file = ReadFirmwareFile(path);
    if (file.error.empty()) context.trace.Note("sha256", Sha256Hex(file.bytes));
  }
  if (!dlg.SelectFirmwareFile(path)) return ExitStatus::Failed;
  const bool done = dlg.DownloadPrinterFirmware();
  if (context.options.json) context.report.emplace_back("completed", done);
  return done ? ExitStatus::Success : ExitStatus::Failed;
}
