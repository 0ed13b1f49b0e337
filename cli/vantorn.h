// The `vantorn` command as a function, so tests can run it without a process.
#pragma once

#include <istream>
#include <ostream>
#include <span>
#include <string>

#include "cli/commands.h"

// `vantorn --help`, made from the option and command tables.
std::string HelpText();
// `vantorn COMMAND --help`, made from the command's row and the option table.
std::string CommandHelpText(const Command& command);

// Runs one command line (without the program name). terminal: where questions are answered, or
// nullptr when standard input is no terminal. Returns the exit status: 0 success, 1 the operation
// failed or was refused, 2 a usage error.
int RunVantorn(std::span<const std::string> arguments, std::istream* terminal, std::ostream& out,
               std::ostream& err);
