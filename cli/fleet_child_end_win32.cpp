#include "cli/fleet_child_end.h"

#include "util/win32.h"

#include <csignal>

// A process has no signals here, only the code it exited with; the one code that stands for one
// is the console's Ctrl-C or Ctrl-Break ending a child that had no handler of its own yet.
ChildEnd ChildEndOf(int waitStatus) {
  if (static_cast<DWORD>(waitStatus) == static_cast<DWORD>(STATUS_CONTROL_C_EXIT)) {
    return {-1, SIGINT};
  }
  return {waitStatus, 0};
}
