/*
 * Compares PrintableText's output with exact expected text, from plain ASCII to control and high
 * bytes.
 */
#include "util/printable_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PrintableText, KeepsPrintableAsciiAndEscapesEveryOtherByte) {
  const struct {
    // A std::string, not a C string, as one case starts with a zero byte.
    std::string bytes;
    std::string text;
  } cases[] = {
      {"_YICHANV104", "_YICHANV104"},
      {"", ""},
      {R"(a"b\c)", R"(a\"b\\c)"},
      {std::string("\0\x1b[2J\r\n\x7f", 8), R"(\x00\x1b[2J\x0d\x0a\x7f)"},
      {"\x80\xff\xed\x95\x9c", R"(\x80\xff\xed\x95\x9c)"},
  };
  for (const auto& c : cases) EXPECT_EQ(PrintableText(c.bytes), c.text);
}

}  // namespace
