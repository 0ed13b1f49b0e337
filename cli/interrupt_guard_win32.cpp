#include "cli/interrupt_guard_win32.h"

#include "cli/interrupt_guard.h"

// The console keeps its own list of handlers: taking ours off leaves the others as they were.
struct InterruptGuard::Previous {};

BOOL WINAPI InterruptGuardConsoleHandler(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      NoteInterrupt(SIGINT);
      return TRUE;
    case CTRL_BREAK_EVENT:
      NoteInterrupt(SIGTERM);
      return TRUE;
    default:
      // The console closing, a log-off or a shut-down end the process whatever a handler returns.
      return FALSE;
  }
}

InterruptGuard::InterruptGuard() {
  ForgetInterrupts();
  SetConsoleCtrlHandler(InterruptGuardConsoleHandler, TRUE);
}

InterruptGuard::~InterruptGuard() {
  SetConsoleCtrlHandler(InterruptGuardConsoleHandler, FALSE);
}

// The console's handler runs on a thread of its own and cuts no call short: nothing to hold back.
void InterruptGuard::Held(const std::function<void()>& step) {
  step();
}
