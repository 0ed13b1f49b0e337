// The lines a run of several printers shows on standard error while it runs: on a terminal one
// line per running target redrawn in place below the messages; otherwise a line per stage change;
// with --progress json the children's JSON lines and a JSON line per stage change.
#pragma once

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "cli/fleet_targets.h"

class FleetDisplay {
 public:
  enum class Mode { Terminal, Lines, Json };

  // runs: every target of the run, for the width of the name column.
  FleetDisplay(std::ostream& err, Mode mode, const std::vector<TargetRun>& runs);

  // A line of a child's own, or of the parent's, above the progress lines.
  void Message(const std::string& line);
  // A child's progress line as it wrote it, passed on with --progress json.
  void JsonStep(const std::string& line);
  void StageChanged(const TargetRun& run);
  // A progress step to show at the next redraw.
  void Changed() { dirty_ = true; }
  // Redraws the running targets' lines on a terminal, at a pace it keeps up with.
  void Draw(const std::vector<const TargetRun*>& running);
  // Takes the progress lines off a terminal.
  void Erase();

 private:
  std::string Row(const TargetRun& run) const;

  std::ostream& err_;
  Mode mode_;
  size_t nameWidth_ = 0;
  size_t lines_ = 0;
  bool dirty_ = true;
  std::chrono::steady_clock::time_point drawn_{};
};
