/*
 * Asks isatty about each stream's descriptor; TerminalSetup has nothing to change or restore.
 */
#include "cli/terminal.h"

#include <unistd.h>

bool StdinIsTerminal() {
  return isatty(STDIN_FILENO) == 1;
}

bool StderrIsTerminal() {
  return isatty(STDERR_FILENO) == 1;
}

TerminalSetup::TerminalSetup() = default;
TerminalSetup::~TerminalSetup() = default;
