#include "engine/language.h"

#include "util/win32.h"

#include <cstdio>

#include "util/wide_text_win32.h"

int16_t KoreanFromEnvironment() {
  return GetSystemDefaultLangID() == 0x0412 ? 1 : 0;
}

std::string SystemErrorText(int code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message(text != nullptr ? text : L"", length);
  LocalFree(text);
  // The system ends its texts with a line break, which the message box would show as a blank line.
  if (message.ends_with(L"\n")) message.pop_back();
  if (message.ends_with(L"\r")) message.pop_back();
  if (!message.empty()) return Utf8Text(message);
  char buffer[32];
  (void)std::snprintf(buffer, sizeof buffer, "Unknown error 0x%0lX",
                      static_cast<unsigned long>(static_cast<DWORD>(code)));
  return buffer;
}
