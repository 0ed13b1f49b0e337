// The printer profile as the command line chooses it, and the exchanges it makes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/command_line.h"
#include "sim/printer_sim.h"

namespace sim {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::Field;

std::vector<uint8_t> Text(std::string_view text) {
  return {text.begin(), text.end()};
}

// Sets each identification reply through its option and follows it twice: into the parsed profile,
// then into the list of exchanges ProfileExchanges builds from it.
TEST(PrinterProfile, IdentificationRepliesFromTheCommandLine) {
  std::string error;
  const auto parsed = ParseCommandLine(
      {"--pty", "--first-reply", "3b 31 00 20", "--token", "  _P508 V100", "--token-late",
       "--marker-reply", "Qox", "--length-reply", "00000000", "--bluetooth-reply", "\"off\"",
       "--wifi-reply", "WIFI_INC", "--reply", "1234=56"},
      &error);
  ASSERT_TRUE(parsed) << error;
  const PrinterProfile& profile = parsed->options.profile;
  // The spaces between hex pairs are skipped and lower-case digits accepted; the 00 in the middle
  // is kept as a byte.
  EXPECT_EQ(profile.firstReply, (std::vector<uint8_t>{0x3B, 0x31, 0x00, 0x20}));
  // The token is taken as text with its two leading spaces intact.
  EXPECT_EQ(profile.modelReply, Text("  _P508 V100"));
  EXPECT_EQ(profile.modelReplyTiming, ModelReplyTiming::Late);
  EXPECT_EQ(profile.markerReply, Text("Qox"));
  // Eight hex digits make four zero bytes, not the text "00000000".
  EXPECT_EQ(profile.lengthReply, (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(profile.bluetoothReply, Text("\"off\""));
  EXPECT_EQ(profile.wifiReply, Text("WIFI_INC"));

  // The profile's own exchanges come first, so they win over an identification reply.
  const std::vector<Exchange> exchanges = ProfileExchanges(profile);
  using Command = std::vector<uint8_t>;
  // ElementsAre fixes both order and count: the --reply exchange 12 34 first, then the six
  // identification commands in the order ProfileExchanges adds them.
  EXPECT_THAT(exchanges,
              ElementsAre(Field(&Exchange::command, Command{0x12, 0x34}),
                          Field(&Exchange::command, Command{0x1B, 0x3D, 0x01, 0x1D, 0x49, 0x01}),
                          Field(&Exchange::command, Command{0x1D, 0x49, 0x44}),
                          Field(&Exchange::command, Command{0x1F, 0x1B, 0x1F, 0x00, 0x00, 0x01,
                                                            0xF0, 0x00, 'Q', 'o', 'x', 0x15}),
                          Field(&Exchange::command,
                                Command{0x1F, 0x1B, 0x1F, 0x00, 0x00, 0x01, 0xF0, 0x01}),
                          Field(&Exchange::command, Command{0x1B, 0x62, 0x74, 0x01, 0x56}),
                          Field(&Exchange::command, Command{0x1B, 0x5B, 0x4D, 0x01})));
  // Late means after the tool's first 3-second read window.
  EXPECT_GT(exchanges[2].delay, 3200ms);
  // Index 2 is the model query, after the --reply exchange and the first identification command.
  // Its 3600 ms delay has to fall inside the second 3-second read, which ends at 6000 ms.
  EXPECT_LT(exchanges[2].delay, 6000ms);
}

// An empty reply adds no exchange, so a default profile yields an empty list and setting
// firstReply alone yields exactly one.
TEST(PrinterProfile, AnswersOnlyWhatItWasGiven) {
  PrinterProfile profile;
  EXPECT_THAT(ProfileExchanges(profile), ::testing::IsEmpty());
  profile.firstReply = {0x20};
  EXPECT_THAT(ProfileExchanges(profile),
              ElementsAre(Field(&Exchange::reply, std::vector<uint8_t>{0x20})));
}

TEST(PrinterProfile, RepliesThatAreNotHexAreUsageErrors) {
  for (const char* option : {"--first-reply", "--length-reply"}) {
    // Three ways to fail: no digits at all, an odd count that leaves half a byte, and characters
    // outside hex.
    for (const char* value : {"", "3b3", "zz"}) {
      std::string error;
      EXPECT_FALSE(ParseCommandLine({"--pty", option, value}, &error)) << option << value;
      // The message must begin with the option's own name, so a failure for some other reason does
      // not pass.
      EXPECT_THAT(error, ::testing::StartsWith(std::string(option) + " takes hex digits"));
    }
  }
}

}  // namespace
}  // namespace sim
