// A run of several printers: the dialog and its link stay one printer per process, so the run is
// one parent that starts one `vantorn` child per printer, with that printer's port and address,
// --yes, --json and --progress json, and every other option of its own line as it was given. The
// parent draws the children's progress, passes their messages on, and ends with a summary.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/options.h"

struct FleetTarget {
  std::string port;                 // an entry of the port list: "TCP/IP", "COM1", "USB", ...
  std::optional<uint32_t> address;  // TCP/IP only
  int32_t tcpPort = kPrinterTcpPort;
  // The address for TCP/IP (with ":PORT" when not 9100), else the port name: how progress lines
  // and the summary name it.
  std::string Name() const;
};

// Whether the line names several printers: more than one --ip, or --targets or --from-discover.
bool IsFleetRun(const GlobalOptions& options);

// The targets of a --targets file's text: an IPv4 address with an optional :PORT (a printer on
// TCP/IP) or a port name a
// line, blank lines and '#' comments skipped. Appends to targets; returns a usage error naming
// file and line, or "".
std::string TargetsFromLines(std::string_view text, const std::string& file,
                             std::vector<FleetTarget>& targets);
// The targets of a `vantorn discover --json` list: an array of objects, each with "port" and, for
// TCP/IP, "address"; other members are not looked at. Appends; returns a usage error, or "".
std::string TargetsFromDiscoverList(std::string_view text, const std::string& file,
                                    std::vector<FleetTarget>& targets);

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
