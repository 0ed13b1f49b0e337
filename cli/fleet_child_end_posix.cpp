/*
 * Decodes a wait status, reading each value only after its test macro.
 */
#include "cli/fleet_child_end.h"

#include <sys/wait.h>

ChildEnd ChildEndOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return {WEXITSTATUS(waitStatus), 0};
  return {-1, WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : 0};
}
