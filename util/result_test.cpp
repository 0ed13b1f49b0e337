#include "util/result.h"

#include <gtest/gtest.h>

#include <string>

namespace {

Result<int> Half(int n) {
  if (n % 2 != 0) return Failure{1, std::to_string(n) + " is odd"};
  return n / 2;
}

TEST(Result, CarriesTheValueOrTheFailure) {
  const Result<int> half = Half(8);
  ASSERT_TRUE(half.ok());
  EXPECT_EQ(half.value(), 4);
  const Result<int> odd = Half(7);
  ASSERT_FALSE(odd);
  EXPECT_EQ(odd.failure().code, 1);
  EXPECT_EQ(odd.failure().reason, "7 is odd");

  const Status done;
  EXPECT_TRUE(done.ok());
  const Status refused = Failure{0, "refused"};
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(refused.failure().reason, "refused");
}

enum class Shape { Odd, Negative };

Result<int, Shape> Third(int n) {
  if (n < 0) return Failure<Shape>{Shape::Negative, "below zero"};
  return n / 3;
}

TEST(Result, CarriesItsModulesKindOfFailure) {
  const Result<int, Shape> third = Third(-3);
  ASSERT_FALSE(third);
  EXPECT_EQ(third.failure().code, Shape::Negative);
  EXPECT_EQ(Third(9).value(), 3);
}

}  // namespace
