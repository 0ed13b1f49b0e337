// The printers of a run of several: read from the line's --ip options, a --targets file and a
// discover list, and what the parent knows of each from its start to its outcome.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/json.h"
#include "cli/options.h"
#include "cli/progress_json.h"

struct FleetTarget {
  std::string port;                 // an entry of the port list: "TCP/IP", "COM1", "USB", ...
  std::optional<uint32_t> address;  // TCP/IP only
  int32_t tcpPort = kPrinterTcpPort;
  // The address for TCP/IP (with ":PORT" when not 9100), else the port name: how progress lines
  // and the summary name it.
  std::string Name() const;
};

// The targets of a --targets file's text: an IPv4 address with an optional :PORT (a printer on
// TCP/IP) or a port name a line, blank lines and '#' comments skipped. Appends to targets; returns
// a usage error naming file and line, or "".
std::string TargetsFromLines(std::string_view text, const std::string& file,
                             std::vector<FleetTarget>& targets);
// The targets of a `vantorn discover --json` list: an array of objects, each with "port" and, for
// TCP/IP, "address"; other members are not looked at. Appends; returns a usage error, or "".
std::string TargetsFromDiscoverList(std::string_view text, const std::string& file,
                                    std::vector<FleetTarget>& targets);

// The targets the line names: its --ip options, then its --targets file, then its discover list.
// Appends; returns a usage error (a list that cannot be read or names no printer), or "".
std::string GatherTargets(const GlobalOptions& options, std::vector<FleetTarget>& targets);

// What the parent knows of one target, from its start to its outcome.
struct TargetRun {
  FleetTarget target;
  std::string stage = "waiting";         // waiting, checking, sending, then the outcome's name
  std::optional<ReportOutcome> outcome;  // none while it waits or runs
  std::optional<ProgressStep> progress;
  std::string message;  // the last message the child showed, or why it could not run
  std::string details;
  int exitStatus = -1;
  std::optional<JsonValue> report;  // the child's --json report
  std::string lastLine;             // the child's last plain line on standard error
};
