/*
 * Feeds argument lists to ParseCommandLine and checks either the options it fills in or the
 * refusal it gives. An accepted line yields a CommandLine whose fields are read back one by one, a
 * refused one yields no value and a message in error. The text of Usage() is held against the
 * functions that interpret firmware and font tokens, so that the help and the reading of a token
 * cannot drift apart. Tests that look inside a result assert it first, since an empty optional has
 * nothing to read.
 */
#include "sim/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "printer/model_rules.h"

namespace sim {
namespace {

TEST(CommandLineTest, TakesEveryOption) {
  std::string error;
  // The two --reply values spell their hex differently, lower case run together and upper case
  // with spaces, and both must parse. Giving the option twice adds two exchanges, kept in order.
  const std::optional<CommandLine> parsed = ParseCommandLine({"--tcp",
                                                              "127.0.0.40",
                                                              "--port",
                                                              "9101",
                                                              "--baud",
                                                              "9600",
                                                              "--receive-buffer",
                                                              "8192",
                                                              "--events",
                                                              "e.jsonl",
                                                              "--record",
                                                              "r.bin",
                                                              "--save-payloads",
                                                              "out",
                                                              "--reply",
                                                              "1b3d011d4901=01",
                                                              "--reply",
                                                              "1D 49 44=",
                                                              "--reply-delay",
                                                              "30",
                                                              "--silent",
                                                              "--drop",
                                                              "--stall",
                                                              "--disconnect-after",
                                                              "100",
                                                              "--xoff-after",
                                                              "10",
                                                              "--xoff-hold",
                                                              "250"},
                                                             &error);
  ASSERT_TRUE(parsed) << error;
  const Options& o = parsed->options;
  EXPECT_EQ(o.tcpAddress, "127.0.0.40");
  EXPECT_EQ(o.tcpPort, 9101);
  EXPECT_EQ(o.baud, 9600);
  EXPECT_EQ(o.receiveBuffer, 8192);
  EXPECT_EQ(o.eventsPath, "e.jsonl");
  EXPECT_EQ(o.recordPath, "r.bin");
  EXPECT_EQ(o.payloadDir, "out");
  ASSERT_EQ(o.profile.exchanges.size(), 2u);
  EXPECT_EQ(o.profile.exchanges[0].command,
            (std::vector<uint8_t>{0x1B, 0x3D, 0x01, 0x1D, 0x49, 0x01}));
  EXPECT_EQ(o.profile.exchanges[0].reply, std::vector<uint8_t>{0x01});
  EXPECT_EQ(o.profile.exchanges[1].command, (std::vector<uint8_t>{0x1D, 0x49, 0x44}));
  // Nothing after the equals sign is a valid, empty reply, whereas nothing before it is refused
  // (see RejectsUsageErrors).
  EXPECT_TRUE(o.profile.exchanges[1].reply.empty());
  EXPECT_EQ(o.profile.replyDelay, std::chrono::milliseconds(30));
  EXPECT_TRUE(o.faults.silent && o.faults.drop && o.faults.stall);
  EXPECT_FALSE(o.faults.refuse);
  EXPECT_EQ(o.faults.disconnectAfter, 100u);
  EXPECT_EQ(o.faults.xoffAfter, 10u);
  EXPECT_EQ(o.faults.xoffHold, std::chrono::milliseconds(250));

  const std::optional<CommandLine> pty = ParseCommandLine({"--pty", "--link", "/tmp/p"}, &error);
  ASSERT_TRUE(pty) << error;
  EXPECT_TRUE(pty->options.tcpAddress.empty());
  EXPECT_EQ(pty->options.ptyLink, "/tmp/p");
}

TEST(CommandLineTest, TakesTheFaultsThatStrikeMidwayAndTheBadReplies) {
  std::string error;
  const std::optional<CommandLine> parsed =
      ParseCommandLine({"--pty", "--stall-after", "5000", "--vanish-after", "7000", "--garble",
                        "--oversize", "65536"},
                       &error);
  ASSERT_TRUE(parsed) << error;
  const Faults& f = parsed->options.faults;
  EXPECT_EQ(f.stallAfter, 5000u);
  EXPECT_EQ(f.vanishAfter, 7000u);
  EXPECT_TRUE(f.garbleReplies);
  EXPECT_EQ(f.oversizeReplies, 65536u);
  // A threshold that was not given must stay unset: a value of 0 would count as reached before the
  // first byte.
  EXPECT_FALSE(f.disconnectAfter);
  EXPECT_FALSE(ParseCommandLine({"--pty", "--oversize", "big"}, &error));
}

TEST(CommandLineTest, RejectsUsageErrors) {
  // Ports 0 and 65536 lie just outside 1 to 65535, 96k and -9600 are not plain digits, and
  // --xoff-hold comes without --xoff-after. The --reply rows have, in turn, no equals sign, no
  // command, an odd number of hex digits (1d494 has five) and letters that are not hex.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--tcp", "127.0.0.40", "--pty"},
      {"--tcp"},
      {"--tcp", "127.0.0.40", "--link", "/tmp/p"},
      {"--pty", "--port", "9100"},
      {"--tcp", "127.0.0.40", "--port", "0"},
      {"--tcp", "127.0.0.40", "--port", "65536"},
      {"--tcp", "127.0.0.40", "--baud", "96k"},
      {"--tcp", "127.0.0.40", "--baud", "-9600"},
      {"--tcp", "127.0.0.40", "--disconnect-after", ""},
      {"--tcp", "127.0.0.40", "--xoff-hold", "100"},
      {"--tcp", "127.0.0.40", "--reply", "1d4944"},
      {"--tcp", "127.0.0.40", "--reply", "=41"},
      {"--tcp", "127.0.0.40", "--reply", "1d494=41"},
      {"--tcp", "127.0.0.40", "--reply", "1d49zz=41"},
      {"--pty", "--verbose"},
  };
  for (const auto& args : cases) {
    std::string joined;
    for (const std::string& a : args) joined += a + " ";
    // A fresh string for each row keeps one row's message from satisfying the next row's check
    // that a refusal explains itself.
    std::string error;
    EXPECT_FALSE(ParseCommandLine(args, &error)) << joined;
    EXPECT_FALSE(error.empty()) << joined;
  }
}

TEST(CommandLineTest, HelpNeedsNothingElse) {
  std::string error;
  const std::optional<CommandLine> parsed = ParseCommandLine({"--help"}, &error);
  // An empty argument list is a usage error, so --help must lift the need for --tcp or --pty.
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(parsed->help);
}

// The help's tokens are read by the tool as the help says, and each font family's token gets
// that family from the font query.
TEST(CommandLineTest, HelpListsTokensTheToolReadsAsItSays) {
  const std::string help = Usage();
  for (const HelpToken& token : kFirmwareTokens) {
    // The spaces around the token make it a whole entry, so a longer word that merely contains it
    // does not count.
    EXPECT_NE(help.find("  " + std::string(token.token) + " "), std::string::npos) << token.token;
    // A modelCode of 0 marks a token that names no model and must be taken as a recovery token
    // instead.
    if (token.modelCode != 0) {
      EXPECT_EQ(PrinterModelFromToken(token.token), token.modelCode) << token.token;
    } else {
      EXPECT_TRUE(IsRecoveryToken(token.token)) << token.token;
    }
  }
  for (size_t i = 0; i < kFontTokens.size(); ++i) {
    const std::string_view token = kFontTokens[i];
    // Families count from 1 in table order, so the token at index 0 must give family 1.
    EXPECT_EQ(FontFamily(token, FontPrinterModelFromToken(token)), static_cast<int>(i + 1))
        << token;
  }
  // Both rows are matched up to the line feed, which shows that family 6 carries the scrambling
  // note and that nothing follows the two joined images of family 8.
  EXPECT_NE(help.find("  6  _YICHANV104       FONT_KOREAN2 (scrambled for model codes 3 and 18)\n"),
            std::string::npos)
      << help;
  EXPECT_NE(help.find("  8  _M31QZGB+KRV520   FONT_GB2312 + FONT_KOREAN\n"), std::string::npos);
}

TEST(CommandLineTest, RebootAfterDownloadTakesATimeOrNeverAndAToken) {
  // An away without a value means never, which is not the same as 0 ms; a token without a value
  // means that no text was given.
  struct Case {
    const char* value;
    std::optional<std::chrono::milliseconds> away;
    std::optional<std::string> token;
  };
  // In 0:VX90 V2.00 the colon parts the time from the text: away is 0 ms and token is the rest,
  // its space included.
  for (const Case& c : {Case{"1500", std::chrono::milliseconds(1500), std::nullopt},
                        Case{"0:VX90 V2.00", std::chrono::milliseconds(0), "VX90 V2.00"},
                        Case{"never", std::nullopt, std::nullopt}}) {
    std::string error;
    const std::optional<CommandLine> parsed =
        ParseCommandLine({"--tcp", "127.0.0.40", "--reboot-after-download", c.value}, &error);
    ASSERT_TRUE(parsed && parsed->options.reboot) << c.value << ": " << error;
    EXPECT_EQ(parsed->options.reboot->away, c.away) << c.value;
    const auto& token = parsed->options.reboot->token;
    // A missing token stays missing here, so it cannot pass for an empty string.
    EXPECT_EQ(token ? std::optional<std::string>(std::string(token->begin(), token->end()))
                    : std::nullopt,
              c.token)
        << c.value;
  }
  std::string error;
  EXPECT_FALSE(
      ParseCommandLine({"--tcp", "127.0.0.40", "--reboot-after-download", "soon"}, &error));
  // The refusal must also show the form that would be accepted.
  EXPECT_NE(error.find("MS[:TEXT]"), std::string::npos) << error;
}

}  // namespace
}  // namespace sim
