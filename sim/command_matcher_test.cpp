/*
 * Runs byte streams through a matcher whose four commands partly share their bytes, and checks
 * which ones it reports. Matches builds a new matcher for each call and feeds it the stream in
 * pieces, so that a stream can be tried whole, cut once at each inner offset and byte by byte,
 * with one expected result for all of them. The reset test drives a matcher directly.
 */
#include "sim/command_matcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sim {
namespace {

using Bytes = std::vector<uint8_t>;

const Bytes kIdentify = {0x1B, 0x3D, 0x01, 0x1D, 0x49, 0x01};
const Bytes kTail = {0x1D, 0x49, 0x01};  // the identify command's own tail
const Bytes kModel = {0x1D, 0x49, 0x44};
// Overlaps itself: three 0xAA bytes hold it at offsets 0 and 1, yet it must be found once.
const Bytes kDouble = {0xAA, 0xAA};

std::vector<Exchange> Profile() {
  return {{kIdentify, {0x01}}, {kTail, {0x02}}, {kModel, {'V', 'X'}}, {kDouble, {}}};
}

// The commands matched, in order, with the stream cut at the given offsets.
std::vector<Bytes> Matches(const Bytes& stream, const std::vector<size_t>& cuts) {
  CommandMatcher matcher(Profile());
  std::vector<Bytes> found;
  auto onMatch = [&](const Exchange& e) { found.push_back(e.command); };
  size_t from = 0;
  // Cuts must ascend and stay within the stream, or cut - from would wrap around.
  for (size_t cut : cuts) {
    matcher.Feed(stream.data() + from, cut - from, onMatch);
    from = cut;
  }
  matcher.Feed(stream.data() + from, stream.size() - from, onMatch);
  return found;
}

TEST(CommandMatcherTest, FindsCommandsHoweverTheStreamIsCut) {
  struct Case {
    std::string name;
    Bytes stream;
    std::vector<Bytes> expected;
  };
  const std::vector<Case> cases = {
      {"commands among other bytes",
       {'x', 0x1B, 0x3D, 0x01, 0x1D, 0x49, 0x01, 'y', 0x1D, 0x49, 0x44, 'z'},
       {kIdentify, kModel}},
      {"the longer of two commands ending together", kIdentify, {kIdentify}},
      {"the tail alone", {0x00, 0x1D, 0x49, 0x01}, {kTail}},
      {"a false start does not hide the command", {0x1D, 0x49, 0x1D, 0x49, 0x44}, {kModel}},
      {"matched bytes are used up", {0xAA, 0xAA, 0xAA}, {kDouble}},
      {"twice in a row", {0xAA, 0xAA, 0xAA, 0xAA}, {kDouble, kDouble}},
      {"nothing", {0x1D, 0x49, 0x45, 0x1B}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Matches(c.stream, {}), c.expected);
    for (size_t cut = 1; cut < c.stream.size(); ++cut) {
      EXPECT_EQ(Matches(c.stream, {cut}), c.expected) << "cut at " << cut;
    }
    std::vector<size_t> everyByte;
    for (size_t i = 1; i < c.stream.size(); ++i) everyByte.push_back(i);
    EXPECT_EQ(Matches(c.stream, everyByte), c.expected) << "byte by byte";
  }
}

TEST(CommandMatcherTest, ResetForgetsAPartialCommand) {
  CommandMatcher matcher(Profile());
  int matches = 0;
  auto onMatch = [&](const Exchange&) { ++matches; };
  matcher.Feed(kModel.data(), 2, onMatch);
  matcher.Reset();
  // This byte, 0x44, would complete kModel if the 0x1D 0x49 fed before the reset were still held.
  matcher.Feed(kModel.data() + 2, 1, onMatch);
  EXPECT_EQ(matches, 0);
}

}  // namespace
}  // namespace sim
