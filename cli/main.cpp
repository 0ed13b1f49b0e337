#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/vantorn.h"
#include "util/run_main.h"

int main(int argc, char** argv) {
  return RunMain("vantorn", [&] {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return RunVantorn(arguments, isatty(STDIN_FILENO) ? &std::cin : nullptr, std::cout, std::cerr);
  });
}
