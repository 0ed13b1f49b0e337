// The top of each program of ours: an exception that nothing below caught ends the program with a
// line saying what failed and exit status 1, not with an abort, and the destructors on the way out
// run (a moved print queue is given back, a port closed).
#pragma once

#include <functional>

// body's exit status; 1, after "program: ..." on standard error, when it throws.
int RunMain(const char* program, const std::function<int()>& body);
