/*
 * Checks the reply parsing against tables of literal replies, including empty, failed and
 * oversized reads. The cases fix the edges callers lean on: where a token ends, how many
 * characters a version takes, and which file lengths can be announced.
 */
#include "printer/model_token.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Taking a string_view keeps a zero byte inside a std::string, so the case with an embedded zero
// reaches ModelToken whole.
std::vector<uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

TEST(FirstReply, AcceptsTheReadyFormsAndRefusesTheRest) {
  struct Case {
    int32_t count;
    std::array<uint8_t, 4> bytes;
    FirstReply expected;
  };
  const Case cases[] = {
      {4, {0x3B, 0x31, 0x00, 0x20}, FirstReply::Accepted},
      {4, {0x3B, 0x31, 0x20, 0x20}, FirstReply::Refused},
      {3, {0x01, 0x02, 0x03, 0x00}, FirstReply::AcceptedUnlessExtraReadFails},
      {1, {0x20, 0x00, 0x00, 0x00}, FirstReply::Accepted},
      {2, {0x20, 0x41, 0x00, 0x00}, FirstReply::Accepted},
      {1, {0x21, 0x00, 0x00, 0x00}, FirstReply::Refused},
      // A stale space from an earlier read must not make silence or a failed read acceptable.
      {0, {0x20, 0x00, 0x00, 0x00}, FirstReply::Refused},
      {-1, {0x20, 0x00, 0x00, 0x00}, FirstReply::Refused},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifyFirstReply(c.count, c.bytes), c.expected) << "count " << c.count;
  }
}

TEST(ModelToken, IsTheFirstWordOfWhatArrived) {
  struct Case {
    std::string reply;
    std::string token;
  };
  const Case cases[] = {
      {"_P508 V100", "_P508"},
      {"   _W66J_HANV520", "_W66J_HANV520"},
      {"\t\r\n_NA72", "_NA72"},
      {std::string("_BX770\0RM", 9), "_BX770"},
      {"", ""},
      {"      ", ""},
      {"_D44JKLW2V5_BIG5V5", "_D44JKLW2V5_BIG5V5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ModelToken(Bytes(c.reply)), c.token) << c.reply;
  }
}

TEST(ModelToken, TakesOnlyTheBytesTheReadDelivered) {
  // Without the cut at four bytes the token would be "_UPO;1", since a semicolon does not end a
  // word.
  const std::vector<uint8_t> buffer = Bytes("_UPO;1 stale");
  EXPECT_EQ(ModelToken(ReceivedBytes(buffer, 4)), "_UPO");
  EXPECT_EQ(ModelToken(ReceivedBytes(buffer, 0)), "");
  EXPECT_EQ(ModelToken(ReceivedBytes(buffer, -1)), "");
  // A count above the buffer's size is clamped to it.
  EXPECT_EQ(ReceivedBytes(buffer, 1000).size(), buffer.size());
}

TEST(VersionNumber, ReadsUpToThreeCharactersAfterTheFirstV) {
  struct Case {
    std::string token;
    std::optional<int> version;
  };
  const Case cases[] = {
      {"_W66JV520", 520}, {"_W66JV5.2", 5},        {"V1234", 123}, {"AV-12B", -12},
      {"AV+7", 7},        {"_XARVX", 0},           {"_XARV", 0},   {"_NA19V50", 50},
      {"V9V1", 9},        {"_NA19", std::nullopt},
  };
  // "V1234" gives 123 because only three characters are read; "V9V1" gives 9 because reading stops
  // at the second V.
  for (const Case& c : cases) EXPECT_EQ(VersionNumber(c.token), c.version) << c.token;
}

TEST(LengthAnnouncement, CarriesTheFileLengthLessTwelveLowByteFirst) {
  // 20012 less 12 is 20000, or 0x4E20, sent as 20 4E 00.
  const auto announcement = LengthAnnouncement(20'012);
  ASSERT_TRUE(announcement);
  const std::array<uint8_t, 12> expected{0x1F, 0x1B, 0x1F, 0x00, 0x00, 0x01,
                                         0xF0, 0x01, 0x20, 0x4E, 0x00, 0x00};
  EXPECT_EQ(*announcement, expected);
  // The shortest and longest lengths that fit: 12 announces zero, and 12 + 0xFFFFFF fills all
  // three bytes.
  EXPECT_EQ((*LengthAnnouncement(12))[8], 0x00);
  EXPECT_EQ((*LengthAnnouncement(12 + 0xFFFFFF))[10], 0xFF);
  // Lengths the three bytes cannot carry would announce a wrong image size.
  EXPECT_FALSE(LengthAnnouncement(11));
  EXPECT_FALSE(LengthAnnouncement(13 + 0xFFFFFF));
}

}  // namespace
