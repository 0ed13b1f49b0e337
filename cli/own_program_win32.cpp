#include "cli/own_program.h"

#include "util/win32.h"

std::string OwnProgramPath() {
  // The path may be longer than MAX_PATH; a result that fills the buffer was cut short.
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

const char kNullDevice[] = "NUL";
