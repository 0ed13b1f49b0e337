/*
 * Checks that a plain return of a value or a Failure turns into a Result that reports which one it
 * holds, for int and for void.
 */
#include "util/result.h"

#include <gtest/gtest.h>

#include <string>

namespace {

enum class Shape { Odd, Negative };

Result<int, Shape> Half(int n) {
  // Compared with 0, not 1, since a negative odd number leaves -1: -7 % 2 is -1.
  if (n % 2 != 0) return Failure{Shape::Odd, std::to_string(n) + " is odd"};
  return n / 2;
}

TEST(Result, CarriesTheValueOrTheFailure) {
  const Result<int, Shape> half = Half(8);
  ASSERT_TRUE(half.ok());
  EXPECT_EQ(half.value(), 4);
  const Result<int, Shape> odd = Half(7);
  ASSERT_FALSE(odd);
  EXPECT_EQ(odd.failure().code, Shape::Odd);
  EXPECT_EQ(odd.failure().reason, "7 is odd");

  // With no value to give, a default-built Result is the success.
  const Result<void, Shape> done;
  EXPECT_TRUE(done.ok());
  const Result<void, Shape> refused = Failure{Shape::Negative, "refused"};
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(refused.failure().reason, "refused");
}

Result<int, Shape> Third(int n) {
  // Tested before dividing, so -3 fails although 3 divides it.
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
