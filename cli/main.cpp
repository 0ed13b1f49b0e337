#include <iostream>
#include <string>
#include <vector>

#include "cli/terminal.h"
#include "cli/vantorn.h"
#include "util/run_main.h"
#ifdef _WIN32
#include "util/wide_text_win32.h"
#endif

namespace {

template <typename Arguments>
int Run(const Arguments& arguments) {
  const TerminalSetup terminal;
  return RunMain("vantorn", [&] {
    return RunVantorn(arguments(), StdinIsTerminal() ? &std::cin : nullptr, std::cout, std::cerr);
  });
}

}  // namespace

#ifdef _WIN32
// Windows hands a program its arguments in UTF-16; the narrow argv is their reading in the ANSI
// code page, which has no character for most of a path in another script. Ours are UTF-8.
int wmain(int argc, wchar_t** argv) {
  return Run([&] { return Utf8Arguments(argc, argv); });
}
#else
int main(int argc, char** argv) {
  return Run([&] { return std::vector<std::string>(argv + 1, argv + argc); });
}
#endif
