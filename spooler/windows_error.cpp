#include "spooler/windows_error.h"

#include <windows.h>

std::string WindowsErrorText(unsigned long error) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string words = text != nullptr ? std::string(text, length) : std::string();
  LocalFree(text);
  // The system ends its sentences with a full stop and a line break; ours go on after them.
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' ' ||
                            words.back() == '.')) {
    words.pop_back();
  }
  return (words.empty() ? "" : words + " ") + "(error " + std::to_string(error) + ")";
}
