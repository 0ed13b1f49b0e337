/*
 * Takes the language from the process environment and words errno codes.
 */
#include "engine/language.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int16_t KoreanFromEnvironment() {
  return KoreanFromLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

std::string SystemErrorText(int code) {
  char buffer[256];
  // The GNU form may leave buffer unused, so the text is read through the returned pointer.
  const char* text = strerror_r(code, buffer, sizeof buffer);
  if (std::strncmp(text, "Unknown error", 13) != 0) return text;
  (void)std::snprintf(buffer, sizeof buffer, "Unknown error 0x%0X", static_cast<unsigned>(code));
  return buffer;
}
