// The command line of vantorn-printer-sim.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/printer_sim.h"

namespace sim {

// The options, then the model tokens and font families a hand run needs.
std::string Usage();

// A model token the help lists, with the model code the tool reads in it (0: none is shown) and
// what a printer answering it does.
struct HelpToken {
  std::string_view token;
  int modelCode;
  std::string_view what;
};
extern const std::array<HelpToken, 6> kFirmwareTokens;
// A token whose font query answers each font family 1 to 9, in family order.
extern const std::array<std::string_view, 9> kFontTokens;

struct CommandLine {
  Options options;
  bool help = false;
};

// Parses the arguments after the program's name; nullopt with *error on a usage error.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string* error);

}  // namespace sim
