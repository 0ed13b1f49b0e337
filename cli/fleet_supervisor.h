// The children of a run of several printers: one `vantorn` child a target, at most --parallel at
// once, their outputs read as they come and shown, their ends taken into the runs.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "cli/fleet_display.h"
#include "cli/fleet_targets.h"
#include "cli/options.h"

// Runs every target until each has an outcome. arguments: the line as parsed, for the children.
// An interrupt (under the caller's InterruptGuard) starts no more targets and is passed on to the
// children under way, which finish as a single run does.
void SuperviseFleet(const ParsedCommandLine& parsed, std::span<const std::string> arguments,
                    std::vector<TargetRun>& runs, FleetDisplay& display);
