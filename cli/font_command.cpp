// `vantorn font`: the "Ext' Font" job, with the window's messages and questions on the console.
#include <chrono>
#include <string>

#include "cli/commands.h"
#include "cli/confirm.h"
#include "cli/download_report.h"
#include "cli/interrupt_guard.h"
#include "cli/json.h"
#include "fonts/catalogue.h"
#include "jobs/font_job.h"

namespace {

// Which font went: the family the printer gave, the catalogue images of its payload, its size and
// whether it went scrambled; null for a printer that gave no family the tool has a font for.
JsonValue FontReport(const FontDownloadReport& font) {
  const FontFamilyEntry* entry = FontFamilyEntryOf(font.family);
  if (entry == nullptr) return JsonValue::Object{{"family", font.family}};
  JsonValue::Array images{JsonValue(FontImageOf(entry->image).name)};
  if (entry->secondImage) images.emplace_back(FontImageOf(*entry->secondImage).name);
  return JsonValue::Object{{"family", font.family},
                           {"images", std::move(images)},
                           {"size", static_cast<int64_t>(entry->payloadSize)},
                           {"scrambled", font.scrambled}};
}

}  // namespace

ExitStatus RunFont(CommandContext& context) {
  if (!context.options.arguments.empty()) {
    context.usageError = "font takes no arguments: the printer's answer chooses the font";
    return ExitStatus::Usage;
  }
  const auto started = std::chrono::steady_clock::now();
  // As for firmware: an interrupt ends the job on its ordinary way out, which gives moved queues
  // back and closes the port; a transfer already under way is finished rather than leaving the
  // printer with part of a font.
  const InterruptGuard guard;
  const FontRequest request{context.port, 0};
  JobWindow window = context.Window();
  const FontOutcome outcome = RunFontJob(request, context.link, window, QueueMoves(context.queues));
  const FontDownloadReport& font = outcome.report;
  context.job.port = request.port;
  context.job.KeepPrinterAndTransfer(outcome);
  if (!font.scrambledSha256.empty()) {
    const FontFamilyEntry& entry = *FontFamilyEntryOf(font.family);
    context.trace.Note("payload", std::to_string(entry.payloadSize) +
                                      " bytes, scrambled, not traced; sha256 " +
                                      font.scrambledSha256);
  }
  if (context.options.json) {
    ReportDownload(context, font.completed, {{"font", FontReport(font)}},
                   std::chrono::steady_clock::now() - started);
  }
  return ConfirmAfterDownload(context, font.completed ? ExitStatus::Success : ExitStatus::Failed);
}
