/*
 * Decides Korean from the locale strings it is handed, without reading the environment.
 */
#include "engine/language.h"

#include <string_view>

int16_t KoreanFromLocale(const char* lcAll, const char* lcMessages, const char* lang) {
  std::string_view locale;
  for (const char* candidate : {lcAll, lcMessages, lang}) {
    if (candidate != nullptr && *candidate != '\0') {
      locale = candidate;
      break;
    }
  }
  // Without a separator, npos makes substr keep the whole string.
  return locale.substr(0, locale.find_first_of("_.@")) == "ko" ? 1 : 0;
}
