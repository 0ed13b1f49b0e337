// The command line of vantorn-printer-sim.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sim/printer_sim.h"

namespace sim {

extern const char kUsage[];

struct CommandLine {
  Options options;
  bool help = false;
};

// Parses the arguments after the program's name; nullopt with *error on a usage error.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string* error);

}  // namespace sim
