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
  };
  for (const auto& [text, quoted] : cases) EXPECT_EQ(JsonQuote(text), quoted) << quoted;
}

}  // namespace
