/*
 * Writes the progress of several runs to one stream, in the form the mode picks at construction.
 * On a terminal the rows stay below the messages: Message erases them before its own text, and the
 * next Draw puts them back. lines_ counts the rows now on screen and dirty_ marks them out of
 * date, so the cursor moves fit only while nothing else writes to that terminal between Draw and
 * Erase.
 */
#include "cli/fleet_display.h"

#include <algorithm>

#include "cli/console_host.h"
#include "engine/progress_text.h"

FleetDisplay::FleetDisplay(std::ostream& err, Mode mode, const std::vector<TargetRun>& runs)
    : err_(err), mode_(mode) {
  for (const TargetRun& run : runs) nameWidth_ = std::max(nameWidth_, run.target.Name().size());
}

void FleetDisplay::Message(const std::string& line) {
  Erase();
  err_ << line << '\n' << std::flush;
}

void FleetDisplay::JsonStep(const std::string& line) {
  if (mode_ == Mode::Json) err_ << line << '\n' << std::flush;
}

void FleetDisplay::StageChanged(const TargetRun& run) {
  if (mode_ == Mode::Lines) {
    std::string line = "vantorn: " + run.target.Name() + ": " + run.stage;
    if (run.outcome && *run.outcome != ReportOutcome::Done && !run.message.empty()) {
      line += ": " + run.message;
    }
    err_ << line << '\n' << std::flush;
  } else if (mode_ == Mode::Json) {
    const ProgressStep step = run.progress.value_or(ProgressStep{});
    JsonStep(ProgressJsonLine({run.target.Name(), run.stage, step.done, step.total, step.rate,
                               step.waitingSeconds, step.secondsLeft}));
  }
  dirty_ = true;
}

void FleetDisplay::Draw(const std::vector<const TargetRun*>& running) {
  if (mode_ != Mode::Terminal || !dirty_) return;
  // Lines taken off by a message come back at once; progress alone is redrawn at a pace a slow
  // terminal keeps up with.
  constexpr std::chrono::milliseconds kRedrawInterval{100};
  const auto now = std::chrono::steady_clock::now();
  // Returning here keeps dirty_ set: a step 40 ms after a redraw is shown by the first call at 100
  // ms or later.
  if (lines_ > 0 && now - drawn_ < kRedrawInterval) return;
  Erase();
  for (const TargetRun* run : running) err_ << Row(*run) << '\n';
  err_ << std::flush;
  lines_ = running.size();
  drawn_ = now;
  // Must come after Erase, which sets dirty_ again.
  dirty_ = false;
}

void FleetDisplay::Erase() {
  // With 3 rows drawn, the cursor goes up 3 lines to column one and all below is cleared. Only
  // Draw raises lines_, so no escape codes reach the other modes.
  if (lines_ > 0) err_ << "\x1b[" << lines_ << "F\x1b[J";
  lines_ = 0;
  dirty_ = true;
}

std::string FleetDisplay::Row(const TargetRun& run) const {
  std::string name = run.target.Name();
  name.resize(std::max(nameWidth_, name.size()), ' ');
  std::string stage = run.stage;
  // Pads to 8 columns; without the max, resize would cut a longer stage.
  stage.resize(std::max<size_t>(8, stage.size()), ' ');
  std::string row = name + "  " + stage;
  if (run.progress) {
    const ProgressStep& step = *run.progress;
    // The child measured its pace, over a serial line from the line's rate.
    std::optional<TransferPace> pace;
    if (step.rate && step.secondsLeft) {
      pace = TransferPace{static_cast<double>(*step.rate), *step.secondsLeft};
    }
    row += ProgressLine(step.done, step.total, pace);
    if (step.waitingSeconds) row += "  " + BusyText(std::chrono::seconds(*step.waitingSeconds));
  }
  return row;
}
