#include "cli/own_program.h"

#include "util/win32.h"

#include "util/wide_text_win32.h"

std::string OwnProgramPath() {
  // The path may be longer than MAX_PATH; a result that fills the buffer was cut short.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return Utf8Text(path);
    }
    path.resize(path.size() * 2);
  }
}

const char kNullDevice[] = "NUL";
