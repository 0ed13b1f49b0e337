#include <cstring>
#include <iostream>

#include "app/app.h"
#include "util/run_main.h"
#include "util/version_text.h"

namespace {

const char kHelp[] =
    "Usage: vantorn-program [OPTION]...\n"
    "\n"
    "The operator window of Vantorn Program: loads printer firmware, extension fonts and\n"
    "wireless-module firmware into a receipt printer over a serial port, a parallel port, the\n"
    "USB printer class or TCP port 9100. Right-click the window for the About box and the\n"
    "service controls (pattern print, download counters).\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Qt's own options (-platform NAME, -style NAME, ...) are passed on to Qt.\n";

}  // namespace

int main(int argc, char** argv) {
  // Answered before the application object exists, so that they need no display: over SSH, and
  // when the build writes the manual page from them.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::cout << kHelp;
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::cout << VersionText("vantorn-program");
      return 0;
    }
  }
  return RunMain("vantorn-program", [&] {
    WindowProgram app(argc, argv);
    app.InitInstance();
    return 0;
  });
}
