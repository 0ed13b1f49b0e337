// Windows speaks UTF-16 and our strings are UTF-8: the conversions at the edge, and the system's
// words for an error code, as the POSIX side takes them from strerror.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// UTF-16 for a Windows call; a byte that is no UTF-8 becomes U+FFFD.
std::wstring WideText(std::string_view text);
// UTF-8 of what a Windows call gave.
std::string Utf8Text(std::wstring_view text);

// A wmain's arguments after the program's name, in UTF-8.
std::vector<std::string> Utf8Arguments(int argc, const wchar_t* const* argv);

// The value of the environment variable name, in UTF-8 (getenv's is in the ANSI code page); empty
// when it is not set.
std::string EnvironmentText(std::string_view name);

// The system's message for a GetLastError() code, without its closing full stop and line break;
// "error 1234" when the system has none.
std::string WindowsErrorText(unsigned long error);
