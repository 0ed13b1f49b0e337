#include "util/win32.h"

#include <exception>
#include <string>

#include "app/app_win32.h"
#include "engine/window_host.h"
#include "util/wide_text_win32.h"

// A window program has no standard error to write a failure to: what nothing below caught ends
// the program after a box that names it, with the destructors on the way out run (a moved print
// queue given back, a port closed).
int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*commandLine*/,
                   int /*show*/) {
  try {
    WindowProgram app(instance);
    app.InitInstance();
    return 0;
  } catch (const std::exception& failure) {
    const std::wstring text = WideText(std::string("vantorn-program: ") + failure.what());
    MessageBoxW(nullptr, text.c_str(), WideText(kApplicationTitle).c_str(), MB_ICONSTOP | MB_OK);
    return 1;
  }
}
