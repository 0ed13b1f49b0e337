#include "util/json_quote.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

TEST(JsonQuote, EscapesWhatJsonRequiresAndPassesUtf8) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", R"("plain")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"C:\\dir", R"("C:\\dir")"},
      {"a\r\nb\tc", R"("a\r\nb\tc")"},
      {std::string("\x01\x1f\b\f", 4), R"("\u0001\u001f\b\f")"},
      {std::string("nul\0byte", 8), R"("nul\u0000byte")"},
      {"펌웨어 파일 없음.", "\"펌웨어 파일 없음.\""},
      {"\x7f", "\"\x7f\""},
      // Bytes a printer's reply may hold that are not UTF-8: each one escaped, the text around
      // kept.
      {"_W66J\xff\xfe", R"("_W66J\u00ff\u00fe")"},
      {"\x80"
       "a\xc3",
       R"("\u0080a\u00c3")"},
      {"\xc0\xaf", R"("\u00c0\u00af")"},                      // overlong "/"
      {"\xed\xa0\x80", R"("\u00ed\u00a0\u0080")"},            // a surrogate
      {"\xe0\xa4", R"("\u00e0\u00a4")"},                      // cut off
      {"\xf4\x90\x80\x80", R"("\u00f4\u0090\u0080\u0080")"},  // past U+10FFFF
      {"\xf0\x9f\x96\xa8 \xc3\xa9", "\"\xf0\x9f\x96\xa8 \xc3\xa9\""},
  };
  for (const auto& [text, quoted] : cases) EXPECT_EQ(JsonQuote(text), quoted) << quoted;
}

}  // namespace
