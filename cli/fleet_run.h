// A run of several printers: the dialog and its link stay one printer per process, so the run is
// one parent that starts one `vantorn` child per printer, with that printer's port and address,
// --yes, --json and --progress json, and every other option of its own line as it was given. The
// parent draws the children's progress, passes their messages on, and ends with a summary. Its
// steps live beside it: the targets (fleet_targets), a child's line (fleet_child_args) and what
// its end says (fleet_child_end), the children's supervision (fleet_supervisor), the lines shown
// while they run (fleet_display) and the summaries (fleet_summary).
#pragma once

#include <istream>
#include <ostream>
#include <span>
#include <string>

#include "cli/commands.h"
#include "cli/options.h"

// Whether the line names several printers: more than one --ip, or --targets or --from-discover.
bool IsFleetRun(const GlobalOptions& options);

struct FleetStreams {
  std::istream* terminal;  // where the run's one question is answered; nullptr: no terminal
  std::ostream& out;       // the summary table, or with --json the report
  std::ostream& err;       // the progress lines and the children's messages
  bool errIsTerminal;      // the progress may be redrawn in place
};

// Runs command on every target the parsed line names, at most --parallel at once. arguments: the
// line as parsed, for the children. Exit status: Success only when every target completed;
// Usage with *usageError set when the line cannot be run.
ExitStatus RunFleet(const Command& command, const ParsedCommandLine& parsed,
                    std::span<const std::string> arguments, const FleetStreams& streams,
                    std::string* usageError);
