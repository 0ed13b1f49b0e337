// The console's handler an InterruptGuard adds while it lives; the tests call it as the console
// would.
#pragma once

#include "util/win32.h"

// Ctrl-C and Ctrl-Break are noted (as SIGINT and SIGTERM) and TRUE returned, so the process lives
// on; any other event is left to the handlers before it (FALSE).
BOOL WINAPI InterruptGuardConsoleHandler(DWORD event);
