#include "util/run_main.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

namespace {

// Whatever a program throws ends it with status 1 and a line naming the program and the failure;
// what it returns on its own is its status.
TEST(RunMain, AnExceptionEndsTheProgramWithALineAndStatusOne) {
  const struct {
    std::function<int()> body;
    int status;
    std::string line;
  } cases[] = {
      {[] { return 2; }, 2, ""},
      {[]() -> int { throw std::bad_alloc(); }, 1, "tool: stopped: out of memory\n"},
      {[]() -> int { throw std::runtime_error("no more"); }, 1,
       "tool: stopped by an unexpected error: no more\n"},
      {[]() -> int { throw 7; }, 1, "tool: stopped by an unexpected error\n"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunMain("tool", c.body), c.status);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
  }
}

}  // namespace
