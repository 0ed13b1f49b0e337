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
  EXPECT_EQ(value.Dump(), R"({"ok":false,"result":-1,"list":[null,5000000000,"x",{}],"empty":[]})");
}

}  // namespace
