/*
 * Checks JsonValue both ways: a hand-built tree against its exact text, then texts parsed and
 * dumped again, with broken ones expected to give nullopt.
 */
#include "cli/json.h"

#include <gtest/gtest.h>

namespace {

TEST(JsonValue, DumpsNestedValuesCompactInInsertionOrder) {
  const JsonValue value(JsonValue::Object{
      {"ok", false},
      {"result", -1},
      {"list", JsonValue::Array{JsonValue(), int64_t{5000000000}, "x", JsonValue::Object{}}},
      {"empty", JsonValue::Array{}},
  });
  // 5000000000 does not fit in 32 bits, so it shows that the full int64_t is written; the default
  // JsonValue prints as null.
  EXPECT_EQ(value.Dump(), R"({"ok":false,"result":-1,"list":[null,5000000000,"x",{}],"empty":[]})");
}

// What a report writes reads back the same; escapes, fractions and broken text as they come from
// a file someone else wrote.
TEST(JsonValue, ParsesWhatItWritesAndRefusesBrokenText) {
  const std::string report =
      R"({"ok":true,"n":-12,"list":[null,"a\"b\n",{}],"deep":{"x":[false]}})";
  // The blank and the newline around the report check that outer whitespace is allowed and not
  // kept.
  const std::optional<JsonValue> value = JsonValue::Parse(" " + report + "\n");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->Dump(), report);
  EXPECT_EQ(value->Find("n")->AsInt(), -12);
  EXPECT_EQ(value->Find("missing"), nullptr);

  const struct {
    const char* text;
    const char* dump;  // nullptr: refused
  } cases[] = {
      {R"("\ud83d\ude00")", "\"\xF0\x9F\x98\x80\""},
      {R"("\ud83d")", "\"\xEF\xBF\xBD\""},
      {R"("\u00e9")", "\"\xC3\xA9\""},
      {"[1.5e3, 7]", "[1,7]"},
      {"[1,]", nullptr},
      {"{\"a\" 1}", nullptr},
      {"\"tab\there\"", nullptr},
      {"[] []", nullptr},
      {"01x", nullptr},
      {"99999999999999999999", nullptr},
      {"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[", nullptr},  // deeper than any report
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<JsonValue> parsed = JsonValue::Parse(c.text);
    EXPECT_EQ(parsed.has_value(), c.dump != nullptr);
    // A mismatch above does not end the test, so this keeps a null dump or an empty optional from
    // being read.
    if (parsed && c.dump != nullptr) {
      EXPECT_EQ(parsed->Dump(), c.dump);
    }
  }
}

}  // namespace
