#include "cli/fleet_child_end.h"

#include <chrono>
#include <string>

#include "cli/confirm.h"
#include "cli/console_host.h"

namespace {

const JsonValue* StringMember(const JsonValue* object, std::string_view name) {
  const JsonValue* member = object != nullptr ? object->Find(name) : nullptr;
  return member != nullptr && member->AsString() != nullptr ? member : nullptr;
}

std::optional<ReportOutcome> ReportedOutcome(const std::optional<JsonValue>& report) {
  const JsonValue* word = report ? StringMember(&*report, "outcome") : nullptr;
  if (word == nullptr) return std::nullopt;
  const std::optional<ReportOutcome> outcome = ReportOutcomeNamed(*word->AsString());
  // No row has a usage outcome: a line its child could not run failed for that printer.
  if (outcome == ReportOutcome::Usage) return std::nullopt;
  return outcome;
}

// The row's message: the child's last message with its details; after --confirm what the wait
// found instead, since the completion message before it is no longer the news.
void TakeLastMessage(TargetRun& run, std::optional<int> waitStatus) {
  const JsonValue* messages = run.report ? run.report->Find("messages") : nullptr;
  if (messages != nullptr && messages->AsArray() != nullptr && !messages->AsArray()->empty()) {
    const JsonValue& last = messages->AsArray()->back();
    if (const JsonValue* text = StringMember(&last, "text"))
      run.message = OneLine(*text->AsString());
    if (const JsonValue* details = StringMember(&last, "details")) {
      run.details = *details->AsString();
    }
  } else if (waitStatus && ChildEndOf(*waitStatus).signal != 0) {
    run.message = "ended by signal " + std::to_string(ChildEndOf(*waitStatus).signal);
  } else {
    // The child's own line, not the parent's: its "vantorn: " is no part of the message.
    constexpr std::string_view kPrefix = "vantorn: ";
    run.message =
        run.lastLine.starts_with(kPrefix) ? run.lastLine.substr(kPrefix.size()) : run.lastLine;
  }
  const JsonValue* confirm = run.report ? run.report->Find("confirm") : nullptr;
  if (const JsonValue* problem = StringMember(confirm, "problem")) {
    run.details = run.message.empty() ? std::string() : "after \"" + run.message + "\"";
    run.message = *problem->AsString();
  } else if (const JsonValue* after = StringMember(confirm, "token_after")) {
    const JsonValue* before = StringMember(confirm, "token_before");
    const JsonValue* waited = confirm->Find("waited_ms");
    run.message = ConfirmedLine(
        before != nullptr ? *before->AsString() : std::string(), *after->AsString(),
        std::chrono::milliseconds(waited != nullptr ? waited->AsInt().value_or(0) : 0));
  }
}

}  // namespace

ReportOutcome TakeChildEnd(TargetRun& run, std::string_view out, std::optional<int> waitStatus,
                           bool interrupted) {
  run.exitStatus = waitStatus ? ChildEndOf(*waitStatus).exitStatus : -1;
  const size_t start = out.find('{');
  if (start != std::string_view::npos) run.report = JsonValue::Parse(out.substr(start));
  TakeLastMessage(run, waitStatus);
  if (const std::optional<ReportOutcome> reported = ReportedOutcome(run.report)) return *reported;
  if (run.exitStatus == 0) return ReportOutcome::Done;
  return interrupted ? ReportOutcome::Stopped : ReportOutcome::Failed;
}
