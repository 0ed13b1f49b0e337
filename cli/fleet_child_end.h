// What the parent of a run of several makes of one child that has ended: its --json report, its
// exit status, the message of its row and its outcome.
#pragma once

#include <optional>
#include <string_view>

#include "cli/commands.h"
#include "cli/fleet_targets.h"

// Takes the child's end into run: out is all it wrote on standard output (with --json the report
// is all it writes there), waitStatus as waitpid gave it (nullopt: it could not be waited for).
// Returns the outcome its report names, which a single run decides; a child that wrote no report
// naming one (it died, or could not start) completed when it exited 0, else failed, or was
// stopped when the run was interrupted.
ReportOutcome TakeChildEnd(TargetRun& run, std::string_view out, std::optional<int> waitStatus,
                           bool interrupted);

// What a child's status, as SpawnedProcess::Wait gives it, says of its end: the status it exited
// with, or -1 when a signal ended it, and that signal (0 when none did).
struct ChildEnd {
  int exitStatus = -1;
  int signal = 0;
};
ChildEnd ChildEndOf(int waitStatus);
