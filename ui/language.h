// Whether the operator's messages appear in Korean. Linux has no system default language
// identifier; the messages locale stands in for it.
#pragma once

#include <cstdint>

// The value of m_bKorean for these environment values (nullptr when unset): 1 when the messages
// locale, that is LC_ALL if set and not empty, else LC_MESSAGES likewise, else LANG, has the
// language "ko" (the part before any '_', '.' or '@'); 0 otherwise.
int16_t KoreanFromLocale(const char* lcAll, const char* lcMessages, const char* lang);

// KoreanFromLocale of this process's environment.
int16_t KoreanFromEnvironment();
