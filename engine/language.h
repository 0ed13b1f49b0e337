// Whether the operator's messages appear in Korean: on Windows when the system's default language
// is Korean; Linux has no system default language identifier, and the messages locale stands in
// for it.
#pragma once

#include <cstdint>
#include <string>

// Whether the messages are in Korean (1) for these environment values (nullptr when unset): 1 when
// the messages locale, that is LC_ALL if set and not empty, else LC_MESSAGES likewise, else LANG,
// has the language "ko" (the part before any '_', '.' or '@'); 0 otherwise.
int16_t KoreanFromLocale(const char* lcAll, const char* lcMessages, const char* lang);

// Whether the messages are in Korean on this system: KoreanFromLocale of this process's environment
// on Linux, 1 exactly when the system's default language is Korean (0x0412) on Windows.
int16_t KoreanFromEnvironment();

// The system's text for an error code (errno on Linux, GetLastError() on Windows), or
// "Unknown error 0x..." with the code when it has none.
std::string SystemErrorText(int code);
