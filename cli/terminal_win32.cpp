#include "cli/terminal.h"

#include <fcntl.h>
#include <io.h>

#include "util/win32.h"

#include <cstdio>

namespace {

bool IsConsole(DWORD stream) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(stream), &mode) != 0;
}

// What the console had before the command changed it, to put back (a code page of 0: unchanged).
UINT previousCodePage = 0;
DWORD previousErrorMode = 0;
bool errorModeChanged = false;

}  // namespace

bool StdinIsTerminal() {
  return IsConsole(STD_INPUT_HANDLE);
}

bool StderrIsTerminal() {
  return IsConsole(STD_ERROR_HANDLE);
}

TerminalSetup::TerminalSetup() {
  // Standard input stays in text mode: an answer typed at the console ends in CR LF, and "y"
  // must read as "y".
  (void)_setmode(_fileno(stdout), _O_BINARY);
  (void)_setmode(_fileno(stderr), _O_BINARY);
  const UINT codePage = GetConsoleOutputCP();
  if (codePage != 0 && codePage != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
    previousCodePage = codePage;
  }
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (GetConsoleMode(error, &mode) && (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0 &&
      SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
    previousErrorMode = mode;
    errorModeChanged = true;
  }
}

TerminalSetup::~TerminalSetup() {
  (void)std::fflush(stdout);
  (void)std::fflush(stderr);
  if (previousCodePage != 0) SetConsoleOutputCP(previousCodePage);
  if (errorModeChanged) SetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), previousErrorMode);
}
