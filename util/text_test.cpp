#include "util/text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace {

TEST(Text, TrimTakesBlanksOffTheEndsOnly) {
  EXPECT_EQ(Trim(" \t a b \r\t"), "a b");
  EXPECT_EQ(Trim(" \t\r"), "");
  EXPECT_EQ(Trim(""), "");
  EXPECT_EQ(Trim("\na\n"), "\na\n");  // a line break is text, not a blank
  // A trailing trim of spaces alone keeps a tab and the leading spaces.
  EXPECT_EQ(TrimEnd("  a\t  ", " "), "  a\t");
  EXPECT_EQ(TrimEnd("    ", " "), "");
}

TEST(Text, EqualsIgnoringCaseFoldsAsciiLettersOnly) {
  struct Case {
    std::string_view a;
    std::string_view b;
    bool equal;
  };
  const Case cases[] = {
      {"com1", "COM1", true},
      {"TcP/iP", "TCP/IP", true},
      {"", "", true},
      {"COM1", "COM10", false},
      {"COM", "", false},
      // Neighbours of the letters that a bit trick would fold with them.
      {"@", "`", false},
      {"[", "{", false},
      {"^", "~", false},
      // Bytes past ASCII compare as they are, whatever the locale.
      {"\xC9", "\xE9", false},
      {"\xE9", "\xE9", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EqualsIgnoringCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
  }
}

TEST(Text, HexDigitsBothWays) {
  for (int value = 0; value < 16; ++value) {
    EXPECT_EQ(HexDigit(HexChar(value)), value);
    EXPECT_EQ(HexDigit(HexChar(value, HexCase::Upper)), value);
  }
  for (const char c : {'/', ':', '@', 'G', '`', 'g', ' ', '\0'}) EXPECT_EQ(HexDigit(c), -1) << c;
  EXPECT_EQ(HexChar(0x1F), 'f');  // only the lowest four bits count

  std::string out = "%";
  AppendHexByte(out, 0xAF, HexCase::Upper);
  AppendHexByte(out, 0x0A);
  EXPECT_EQ(out, "%AF0a");
  const std::array<uint8_t, 4> bytes{0x00, 0x0F, 0xF0, 0xFF};
  EXPECT_EQ(HexText(bytes), "000ff0ff");
  EXPECT_EQ(HexText({}), "");
}

}  // namespace
