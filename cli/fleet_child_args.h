// The command line of one printer's child in a run of several.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "cli/fleet_targets.h"
#include "cli/options.h"

// The child's argv (argv[0] "vantorn"): the target's own port and address, --yes, --json,
// --progress json and, with --trace, a trace file of its own; then every word of arguments (the
// parent's line as parsed) that is no option the parent answers for itself, unchanged. So a new
// option reaches the children without a change here.
std::vector<std::string> ChildArguments(const ParsedCommandLine& parsed,
                                        std::span<const std::string> arguments,
                                        const FleetTarget& target);
