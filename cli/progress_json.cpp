/*
 * Builds the steps of a transfer and carries them across a process boundary: SendingStep, BusyStep
 * and EndStep fill a ProgressStep, ProgressJsonLine writes it as text, and ParseProgressJsonLine
 * reads it back by the same key names.
 */
#include "cli/progress_json.h"

#include <cmath>

#include "cli/json.h"
#include "engine/progress_text.h"

std::string ProgressJsonLine(const ProgressStep& step) {
  // An unknown rate is still written, as null, while the two fields below are left out when empty.
  JsonValue::Object fields{{"target", step.target},
                           {"stage", step.stage},
                           {"done", step.done},
                           {"total", step.total},
                           {"rate", step.rate ? JsonValue(*step.rate) : JsonValue()}};
  if (step.waitingSeconds) fields.emplace_back("waiting_s", *step.waitingSeconds);
  if (step.secondsLeft) fields.emplace_back("left_s", *step.secondsLeft);
  return JsonValue(std::move(fields)).Dump();
}

std::optional<ProgressStep> ParseProgressJsonLine(std::string_view line) {
  // Turns away plain messages before the JSON parser sees them.
  if (line.empty() || line.front() != '{') return std::nullopt;
  const std::optional<JsonValue> value = JsonValue::Parse(line);
  if (!value) return std::nullopt;
  const JsonValue* target = value->Find("target");
  const JsonValue* stage = value->Find("stage");
  const JsonValue* done = value->Find("done");
  const JsonValue* total = value->Find("total");
  // These four must be present and of the right type; the dereferences below rely on it.
  if (target == nullptr || stage == nullptr || done == nullptr || total == nullptr ||
      !target->AsString() || !stage->AsString() || !done->AsInt() || !total->AsInt()) {
    return std::nullopt;
  }
  ProgressStep step{
      *target->AsString(), *stage->AsString(), *done->AsInt(), *total->AsInt(), {}, {}, {}};
  // An optional field that is missing or not readable as an integer stays empty without rejecting
  // the line.
  if (const JsonValue* rate = value->Find("rate")) step.rate = rate->AsInt();
  if (const JsonValue* waiting = value->Find("waiting_s")) step.waitingSeconds = waiting->AsInt();
  if (const JsonValue* left = value->Find("left_s")) step.secondsLeft = left->AsInt();
  return step;
}

ProgressStep SendingStep(std::string target, int64_t done, int64_t total,
                         const std::optional<TransferPace>& pace) {
  ProgressStep step{std::move(target), "sending", done, total, {}, {}, {}};
  if (pace) {
    // Rounded to the nearest whole number: 51200.5 becomes 51201.
    step.rate = std::llround(pace->bytesPerSecond);
    step.secondsLeft = pace->secondsLeft;
  }
  return step;
}

ProgressStep BusyStep(std::string target, int64_t done, int64_t total, std::chrono::seconds idle) {
  // Filled by position: idle is the sixth member, waitingSeconds, so reordering the struct's three
  // optionals would compile and mislabel it.
  return {std::move(target), "busy", done, total, {}, idle.count(), {}};
}

ProgressStep EndStep(std::string target, int64_t done, int64_t total, bool tookAll) {
  // tookAll alone picks the stage; done and total are not compared.
  return {std::move(target), tookAll ? "done" : "failed", done, total, {}, {}, {}};
}
