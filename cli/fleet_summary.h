// How a run of several printers ends on standard output: a table of the targets with their
// results and a line of counts, or with --json one report holding each child's.
#pragma once

#include <ostream>
#include <vector>

#include "cli/commands.h"
#include "cli/fleet_targets.h"

// TARGET, PORT, RESULT, for the font command FONT, and MESSAGE; then "N done, N refused, ...".
void WriteSummary(const Command& command, const std::vector<TargetRun>& runs, std::ostream& out);
// {"ok", "outcome", "targets"}, each target with its child's report. ok: every target completed.
void WriteJson(const std::vector<TargetRun>& runs, bool ok, bool interrupted, std::ostream& out);
