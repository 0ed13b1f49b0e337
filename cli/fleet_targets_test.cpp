// The target lists read on their own. The addresses are only text here: nothing listens on them.
#include "cli/fleet_targets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What a line names, and the line or entry a wrong one is reported at.
TEST(FleetTargets, ListsNameAddressesAndPorts) {
  struct Case {
    bool discover;
    std::string text;
    std::vector<std::string> names;  // Name() of each target read
    std::string error;
  };
  const std::vector<Case> cases{
      {false,
       "# shop\n127.0.0.230\n\n  com2 # till\nusb\r\nLPT1\n127.0.0.230:9101\n127.0.0.231:9100",
       {"127.0.0.230", "COM2", "USB", "LPT1", "127.0.0.230:9101", "127.0.0.231"},
       ""},
      {false, "127.0.0.230\nTCP/IP\n", {"127.0.0.230"}, "f:2: \"TCP/IP\" is neither an address"},
      {false, "127.0.0.300\n", {}, "f:1: \"127.0.0.300\" is neither"},
      // Any COM port the system may number, as --port takes it; a device path as --port checks it.
      {false, "com12\nCOM256\n", {"COM12", "COM256"}, ""},
      {false, "COM257\n", {}, "f:1: \"COM257\" is neither"},
      {false, "USB\n/no/such/tty\n", {"USB"}, "f:2: /no/such/tty"},
      // The file's bytes are quoted escaped, and a long line only in part, with its length.
      {false, "\x1b[2Jtill\x07 # x\n", {}, "f:1: \"\\x1b[2Jtill\\x07\" is neither"},
      {false,
       "127.0.0.230\n" + std::string(100, 'x') + " # more\n",
       {"127.0.0.230"},
       "f:2: \"" + std::string(80, 'x') + "\"... (a line of 107 bytes) is neither"},
      {true,
       R"([{"port":"TCP/IP","address":"127.0.0.231","answer_ms":3},{"port":"com3","token":"_M31"}])",
       {"127.0.0.231", "COM3"},
       ""},
      {true, R"([{"port":"TCP/IP"}])", {}, "f: printer 1 is on TCP/IP without an \"address\""},
      {true, R"([{"address":"127.0.0.231"}])", {}, "f: printer 1 has no \"port\""},
      {true, R"({"port":"USB"})", {}, "f: not a JSON array"},
      {true, "[", {}, "f: not a JSON array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<FleetTarget> targets;
    const std::string error = c.discover ? TargetsFromDiscoverList(c.text, "f", targets)
                                         : TargetsFromLines(c.text, "f", targets);
    if (c.error.empty()) {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_THAT(error, ::testing::StartsWith(c.error));
    }
    std::vector<std::string> names;
    for (const FleetTarget& target : targets) names.push_back(target.Name());
    EXPECT_EQ(names, c.names);
  }
}

}  // namespace
