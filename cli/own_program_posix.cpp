/*
 * Answers with fixed Linux paths; the kernel resolves /proc/self/exe to the program of the process
 * that opens it.
 */
#include "cli/own_program.h"

std::string OwnProgramPath() {
  return "/proc/self/exe";
}

const char kNullDevice[] = "/dev/null";
