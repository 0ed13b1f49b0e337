#include <iostream>
#include <string>
#include <vector>

#include "cli/terminal.h"
#include "cli/vantorn.h"
#include "util/run_main.h"

int main(int argc, char** argv) {
  const TerminalSetup terminal;
  return RunMain("vantorn", [&] {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return RunVantorn(arguments, StdinIsTerminal() ? &std::cin : nullptr, std::cout, std::cerr);
  });
}
