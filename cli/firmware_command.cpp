// `vantorn firmware FILE`: FILE OPEN's selection of FILE, then the "Printer F/W" job, with the
// window's messages and questions on the console.
#include <chrono>
#include <optional>
#include <string>
#include "cli/commands.h"
#include "cli/download_report.h"
#include "cli/interrupt_guard.h"
#include "cli/json.h"
#include "ui/file_select.h"
#include "util/sha256.h"

namespace {

// What a fleet's log needs of one run: which file went where, what the printer said it is, and
// how much of the image it took.
void Report(CommandContext& context, const std::string& path, const FirmwareFileRead& file,
            bool done, std::chrono::steady_clock::duration took) {
  const CVANTORNDlg& dlg = context.dlg;
  JsonValue::Object fields{
      {"dry_run", dlg.m_bDryRun},
      {"file", JsonValue::Object{
                   {"path", path},
                   {"size", static_cast<int64_t>(file.bytes.size())},
                   {"sha256", file.error.empty() ? JsonValue(Sha256Hex(file.bytes)) : JsonValue()},
                   {"model_tag", OrNull(dlg.m_strFileTag)},
                   {"model_code", dlg.m_nFileModel}}}};
  ReportDownload(context, done, std::move(fields), took);
}

}  // namespace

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
  // Which file went to the printer, even when it has been replaced since.
  FirmwareFileRead file;
  if (context.trace.IsOpen() || context.options.json) file = ReadFirmwareFile(path);
  if (context.trace.IsOpen()) {
    context.trace.Note("file", path);
    if (file.error.empty()) context.trace.Note("sha256", Sha256Hex(file.bytes));
  }
  const bool done = dlg.SelectFirmwareFile(path) && dlg.DownloadPrinterFirmware();
  if (context.options.json)
    Report(context, path, file, done, std::chrono::steady_clock::now() - started);
  return done ? ExitStatus::Success : ExitStatus::Failed;
}
