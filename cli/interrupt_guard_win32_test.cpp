// The console calls its handlers on a thread of its own; the guard's handler notes Ctrl-C and
// Ctrl-Break as SIGINT and SIGTERM are noted on Linux and keeps the process alive, leaves the other
// events to the system, and is gone with the guard. The console's own events cannot be raised under
// Wine without a console, so the test calls the handler as the console would.
#include <gtest/gtest.h>

#include <csignal>

#include "cli/interrupt_guard.h"
#include "cli/interrupt_guard_win32.h"

TEST(InterruptGuardWin32, NotesCtrlCAndCtrlBreakOnlyWhileItLives) {
  {
    const InterruptGuard guard;
    EXPECT_EQ(InterruptGuard::Caught(), 0);
    const struct {
      DWORD event;
      BOOL handled;
      int caught;
      int count;
    } cases[] = {
        {CTRL_C_EVENT, TRUE, SIGINT, 1},
        {CTRL_BREAK_EVENT, TRUE, SIGTERM, 2},
        {CTRL_C_EVENT, TRUE, SIGINT, 3},
        // The system ends the process after these whatever a handler says: not taken for a stop.
        {CTRL_CLOSE_EVENT, FALSE, SIGINT, 3},
        {CTRL_LOGOFF_EVENT, FALSE, SIGINT, 3},
        {CTRL_SHUTDOWN_EVENT, FALSE, SIGINT, 3},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.event);
      EXPECT_EQ(InterruptGuardConsoleHandler(c.event), c.handled);
      EXPECT_EQ(InterruptGuard::Caught(), c.caught);
      EXPECT_EQ(InterruptGuard::Count(), c.count);
    }
  }
  // Taken off the console's list with the guard: it is not there to take off again.
  EXPECT_FALSE(SetConsoleCtrlHandler(InterruptGuardConsoleHandler, FALSE));
  const InterruptGuard next;
  EXPECT_EQ(InterruptGuard::Caught(), 0);
  EXPECT_EQ(InterruptGuard::Count(), 0);
}
