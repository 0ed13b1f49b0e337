// The command's standard streams as a person at a terminal meets them.
#pragma once

// Whether standard input, or standard error, is a terminal someone types at and reads: on Windows
// a console (a redirection to NUL is a character device too, but nobody sits at it).
bool StdinIsTerminal();
bool StderrIsTerminal();

// Held for the life of the command, one in the process, which has the one console. On Windows the
// console is told to show the UTF-8 the command writes and to act on the progress line's escape,
// and standard output and error put no CR before a newline, so that a report, a redirected line or
// a child's line to its parent are the same bytes as on Linux; the console's code page and mode are
// put back at the end, since the console outlives the command. A terminal elsewhere takes the bytes
// as they are.
class TerminalSetup {
 public:
  TerminalSetup();
  ~TerminalSetup();
  TerminalSetup(const TerminalSetup&) = delete;
  TerminalSetup& operator=(const TerminalSetup&) = delete;
};
