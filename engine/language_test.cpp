#include "engine/language.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct LocaleCase {
  const char* lcAll;
  const char* lcMessages;
  const char* lang;
  int16_t korean;
};

TEST(KoreanFromLocale, FollowsTheMessagesLocale) {
  const LocaleCase cases[] = {
      {nullptr, nullptr, "ko_KR.UTF-8", 1},
      {nullptr, nullptr, "ko", 1},
      {nullptr, nullptr, "ko.UTF-8", 1},
      {nullptr, nullptr, "ko_KR@euro", 1},
      {nullptr, nullptr, "kor", 0},
      {nullptr, nullptr, "kok_IN", 0},
      {nullptr, nullptr, "KO_KR", 0},
      {nullptr, nullptr, "en_US.UTF-8", 0},
      {nullptr, nullptr, "C", 0},
      {nullptr, nullptr, "", 0},
      {nullptr, nullptr, nullptr, 0},
      {"en_US.UTF-8", nullptr, "ko_KR.UTF-8", 0},        // LC_ALL wins over LANG
      {"ko_KR.UTF-8", "en_US.UTF-8", "en_US.UTF-8", 1},  // ... and over LC_MESSAGES
      {nullptr, "ko_KR.UTF-8", "en_US.UTF-8", 1},        // LC_MESSAGES wins over LANG
      {"", "", "ko_KR.UTF-8", 1},                        // empty values count as unset
  };
  for (const LocaleCase& c : cases) {
    EXPECT_EQ(KoreanFromLocale(c.lcAll, c.lcMessages, c.lang), c.korean)
        << "LC_ALL=" << (c.lcAll ? c.lcAll : "(unset)")
        << " LC_MESSAGES=" << (c.lcMessages ? c.lcMessages : "(unset)")
        << " LANG=" << (c.lang ? c.lang : "(unset)");
  }
}

}  // namespace

// The system's text for an error code goes into a message box after the message's own words: a
// line of its own, without the line break the system ends it with, or the code when the system
// has no words for it.
TEST(SystemErrorText, IsOneLineOfTheSystemsWordsOrTheCode) {
  const std::string known = SystemErrorText(2);  // no such file, on either system
  EXPECT_FALSE(known.empty());
  EXPECT_EQ(known.find_first_of("\r\n"), std::string::npos) << known;
  EXPECT_NE(known.rfind("Unknown error", 0), 0u) << known;
  EXPECT_EQ(SystemErrorText(0x7A5A7A5A), "Unknown error 0x7A5A7A5A");
}
