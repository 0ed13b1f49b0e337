/*
 * Turns the finished runs into the closing output, either a text table with a line of counts or a
 * single JSON report. Both writers go through the runs in the order given and only read them. Both
 * count a run that has no outcome as stopped, so the two forms agree on it. The table's cells come
 * from the small helpers, which draw on the run's own fields and, for the font, on its child's
 * report.
 */
#include "cli/fleet_summary.h"

#include <algorithm>
#include <map>
#include <string>

#include "cli/text_table.h"
#include "link/port_config.h"

namespace {

std::string SummaryMessage(const TargetRun& run) {
  if (run.details.empty()) return run.message;
  return run.message + " (" + run.details + ")";
}

// The font a printer got, from its child's report: "3 FONT_KOREAN", "scrambled" added when it went
// so; "-" when the printer named no family the tool has a font for.
std::string FontSent(const TargetRun& run) {
  // Each lookup depends on the one before it, so a missing report, "font" or "images" ends in "-";
  // past that check font cannot be null.
  const JsonValue* font = run.report ? run.report->Find("font") : nullptr;
  const JsonValue* images = font != nullptr ? font->Find("images") : nullptr;
  if (images == nullptr || images->AsArray() == nullptr) return "-";
  const JsonValue* family = font->Find("family");
  std::string text = std::to_string(family != nullptr ? family->AsInt().value_or(0) : 0);
  for (size_t i = 0; i < images->AsArray()->size(); ++i) {
    const std::string* name = (*images->AsArray())[i].AsString();
    // A space sets the family number off from the first image and "+" joins the others: family 3
    // with images A and B gives "3 A+B".
    text += (i == 0 ? " " : "+") + (name != nullptr ? *name : std::string("?"));
  }
  const JsonValue* scrambled = font->Find("scrambled");
  if (scrambled != nullptr && scrambled->AsBool() != nullptr && *scrambled->AsBool()) {
    text += " scrambled";
  }
  return text;
}

// The word of the RESULT column: the report's, read as words.
std::string ResultText(ReportOutcome outcome) {
  std::string text = ReportOutcomeName(outcome);
  // "dry_run" becomes "dry run" here, while the JSON report keeps the underscore.
  std::ranges::replace(text, '_', ' ');
  return text;
}

}  // namespace

void WriteSummary(const Command& command, const std::vector<TargetRun>& runs, std::ostream& out) {
  const bool font = command.name == "font";
  std::vector<std::string> header{"TARGET", "PORT", "RESULT"};
  // The header and the rows test the same flag at the same position; if only one did, the cells
  // would no longer stand under their headings.
  if (font) header.emplace_back("FONT");
  header.emplace_back("MESSAGE");
  std::vector<std::vector<std::string>> rows{header};
  std::map<ReportOutcome, int> counts;
  for (const TargetRun& run : runs) {
    const ReportOutcome outcome = run.outcome.value_or(ReportOutcome::Stopped);
    ++counts[outcome];
    std::vector<std::string> row{run.target.Name(), run.target.port, ResultText(outcome)};
    if (font) row.push_back(FontSent(run));
    row.push_back(SummaryMessage(run));
    rows.push_back(std::move(row));
  }
  out << TextTable(rows);
  // Indexing the map makes a zero entry for an outcome no run had, so these four counts are always
  // printed, as in "2 done, 0 refused, 0 failed, 0 stopped".
  out << counts[ReportOutcome::Done] << " done, " << counts[ReportOutcome::Refused] << " refused, "
      << counts[ReportOutcome::Failed] << " failed, " << counts[ReportOutcome::Stopped]
      << " stopped";
  if (counts[ReportOutcome::DryRun] > 0) out << ", " << counts[ReportOutcome::DryRun] << " dry run";
  out << "\n";
}

void WriteJson(const std::vector<TargetRun>& runs, bool ok, bool interrupted, std::ostream& out) {
  JsonValue::Array targets;
  for (const TargetRun& run : runs) {
    JsonValue::Object target{{"target", run.target.Name()}, {"port", run.target.port}};
    if (run.target.address) target.emplace_back("address", FormatIpAddress(*run.target.address));
    if (run.target.address) target.emplace_back("tcp_port", run.target.tcpPort);
    target.emplace_back("result", ReportOutcomeName(run.outcome.value_or(ReportOutcome::Stopped)));
    target.emplace_back("message", run.message);
    if (!run.details.empty()) target.emplace_back("details", run.details);
    target.emplace_back("exit_status", run.exitStatus);
    // The key is written even when the child left no report, with an empty value in its place.
    target.emplace_back("report", run.report.value_or(JsonValue()));
    targets.emplace_back(std::move(target));
  }
  // ok is tested first, so a run interrupted after every target had completed still reads as done.
  const ReportOutcome outcome = ok            ? ReportOutcome::Done
                                : interrupted ? ReportOutcome::Stopped
                                              : ReportOutcome::Failed;
  out << JsonValue(JsonValue::Object{{"ok", ok},
                                     {"outcome", ReportOutcomeName(outcome)},
                                     {"targets", std::move(targets)}})
             .Dump()
      << '\n';
}
