/*
 * Converts between UTF-8 and UTF-16 by asking Windows twice, first for the length and then for the
 * text itself. The functions for arguments, environment values and error messages fetch UTF-16 and
 * hand it to the same conversion. No state is kept between calls.
 */
#include "util/wide_text_win32.h"

#include "util/win32.h"

#include <climits>

std::wstring WideText(std::string_view text) {
  // The API takes an int length and treats zero as an error, so empty and oversized text both give
  // an empty string.
  if (text.empty() || text.size() > INT_MAX) return {};
  const int size = static_cast<int>(text.size());
  // With an explicit size no terminator is counted: the five bytes of "caf\xc3\xa9" give 4.
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string Utf8Text(std::wstring_view text) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int size = static_cast<int>(text.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

std::vector<std::string> Utf8Arguments(int argc, const wchar_t* const* argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(Utf8Text(argv[i]));
  return arguments;
}

std::string EnvironmentText(std::string_view name) {
  const std::wstring wide = WideText(name);
  const DWORD size = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  // The first call counts the terminator, the second does not: "hi" gives 3, then 2, and the
  // resize drops the spare character.
  value.resize(GetEnvironmentVariableW(wide.c_str(), value.data(), size));
  return Utf8Text(value);
}

std::string WindowsErrorText(unsigned long error) {
  wchar_t* message = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::wstring text = length > 0 ? std::wstring(message, length) : std::wstring();
  // The system allocated this buffer, so it is freed once copied; after a failure it is still
  // null, which LocalFree accepts.
  LocalFree(message);
  // strerror's words end without a full stop or a line break; Windows' end with both.
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' ||
                           text.back() == L'.')) {
    text.pop_back();
  }
  return text.empty() ? "error " + std::to_string(error) : Utf8Text(text);
}
