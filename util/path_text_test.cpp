#include "util/path_text.h"

#include <gtest/gtest.h>

namespace {

// A name in Hangul keeps its characters through a path's parts on every system.
TEST(PathText, NamesInHangulComeBackAsTheyWent) {
  const std::filesystem::path path = PathOfUtf8("펌웨어/기록.log");
  EXPECT_EQ(Utf8OfPath(path.filename()), "기록.log");
  EXPECT_EQ(Utf8OfPath(path.parent_path()), "펌웨어");
}

}  // namespace
