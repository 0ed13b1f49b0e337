// The application object of the Windows window: starts the common controls, runs the main window
// modally, and ends when it closes.
#pragma once

#include "util/win32.h"

class WindowProgram {
 public:
  explicit WindowProgram(HINSTANCE instance) : instance_(instance) {}

  // Runs the main window to its end. Always false: the application has no message loop of its
  // own after the window, and nothing is saved.
  bool InitInstance();

 private:
  HINSTANCE instance_;
};
