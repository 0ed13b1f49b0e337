// The child that the Windows tests of util/ start. "echo ARG...": writes each argument as it
// arrived, one "[ARG]" a line, then GREETING (or "none") and its standard input to its standard
// error, and exits with 3. "sleep": sleeps until it is ended. "hold PORT": holds the port's lock,
// says "held", and sleeps.
#include <fcntl.h>
#include <io.h>

#include "util/win32.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "util/run_lock.h"
#include "util/wide_text_win32.h"

int wmain(int argc, wchar_t** argv) {
  // The bytes written are the bytes read, as on Linux: no line ends turned into CR LF.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  if (mode == L"echo") {
    for (int i = 2; i < argc; ++i) std::printf("[%s]\n", Utf8Text(argv[i]).c_str());
    const char* greeting = std::getenv("GREETING");
    std::fprintf(stderr, "%s\n", greeting != nullptr ? greeting : "none");
    char buffer[256];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;)
      std::fwrite(buffer, 1, got, stderr);
    return 3;
  }
  if (mode == L"hold" && argc > 2) {
    const Result<void, LockError> held = HoldPortLock(Utf8Text(argv[2]));
    std::printf("%s\n", held ? "held" : held.failure().reason.c_str());
    std::fflush(stdout);
    if (!held) return 1;
  } else if (mode != L"sleep") {
    return 2;
  }
  Sleep(INFINITE);
  return 0;
}
