/*
 * Checks the command line at two levels: ParseCommandLine alone, for what the options store, and
 * RunVantorn called in this process, for its exit status and texts. The whole runs go through
 * RunCommandLine, which passes string streams for output and errors, so a test can tell which of
 * the two a text went to. The help tests walk OptionTable() and Commands() instead of a list of
 * their own, so a new row there is checked without a change here.
 */
#include "cli/options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "cli/commands.h"
#include "cli/vantorn.h"
#include "testing/temp_dir.h"

namespace {

using ::testing::HasSubstr;

// Output and errors stay apart because a usage error must leave out empty unless --json is given.
struct Ran {
  int status;
  std::string out;
  std::string err;
};

Ran RunCommandLine(std::vector<std::string> arguments) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunVantorn(arguments, nullptr, out, err);
  return {status, out.str(), err.str()};
}

// Options stand before, between and after the command and its file, in both the "--name value" and
// "--name=value" spellings.
TEST(ParseCommandLine, ReadsOptionsAroundTheCommand) {
  const std::vector<std::string> line{"--port",   "TCP/IP", "--ip=127.168.0.10",
                                      "firmware", "--baud", "9600",
                                      "--lang",   "ko",     "--yes",
                                      "a.fmw",    "--json", "--trace=t.txt",
                                      "--",       "--odd"};
  const ParsedCommandLine parsed = ParseCommandLine(line);
  ASSERT_EQ(parsed.error, "");
  const GlobalOptions& o = parsed.options;
  EXPECT_EQ(o.port, "TCP/IP");
  ASSERT_TRUE(o.Ip());
  // The first number is the highest byte: 127, 168, 0, 10 are 7F, A8, 00, 0A.
  EXPECT_EQ(o.Ip()->address, 0x7FA8000Au);
  // The address named no port, so the default stays.
  EXPECT_EQ(o.Ip()->port, 9100);
  EXPECT_EQ(o.baud, "9600");
  EXPECT_EQ(o.korean, 1);
  EXPECT_TRUE(o.yes);
  EXPECT_TRUE(o.json);
  EXPECT_EQ(o.tracePath, "t.txt");
  EXPECT_EQ(o.command, "firmware");
  // "--" itself is dropped, and "--odd" after it is an argument instead of an unknown option.
  EXPECT_THAT(o.arguments, ::testing::ElementsAre("a.fmw", "--odd"));
}

TEST(ParseCommandLine, DefaultsLeaveTheWindowsChoices) {
  const std::vector<std::string> line{"ports"};
  const GlobalOptions o = ParseCommandLine(line).options;
  // These must be unset, not filled with a default value: unset is what keeps the window's port
  // and the locale's language.
  EXPECT_FALSE(o.port || o.Ip() || o.baud || o.korean);
  EXPECT_FALSE(o.yes || o.json || o.help || o.version);
}

TEST(RunVantorn, UsageErrorsExitWithTwoAndPointToHelp) {
  // Several lines sit just past a limit: COM257 after COM256, 256 in an address, port 0 and 65536
  // around 1 to 65535, 3601 seconds after 3600. "115200 " shows that a baud rate must match
  // exactly, and --port USB or COM1 conflicts with --ip in either order. The empty line fails for
  // want of a command.
  const std::vector<std::vector<std::string>> lines{
      {"--port", "COM257", "ports"},
      {"--port", "ttyUSB0", "ports"},
      {"--port", "TCP", "ports"},
      {"--port", "TCP/IP", "ports"},
      {"--port", "tcp/ip", "identify"},
      {"--port", "TCP/IP", "firmware", "a.fmw"},
      {"--ip", "1.2.3", "ports"},
      {"--ip", "1.2.3.256", "ports"},
      {"--ip", "", "ports"},
      {"--ip", "127.0.0.28:", "ports"},
      {"--ip", "127.0.0.28:0", "ports"},
      {"--ip", "127.0.0.28:65536", "ports"},
      {"--ip", "127.0.0.28:91x", "ports"},
      {"--port", "USB", "--ip", "127.0.0.28", "ports"},
      {"--ip", "127.0.0.28", "--port", "COM1", "identify"},
      {"--baud", "1200", "ports"},
      {"--baud", "115200 ", "ports"},
      {"--lang", "de", "ports"},
      {"--port"},
      {"--yes=1", "ports"},
      {"-v", "ports"},
      {"--help", "launch"},
      {},
      {"launch"},
      {"ports", "extra"},
      {"--confirm-timeout", "0", "ports"},
      {"--confirm-timeout", "3601", "ports"},
      {"--confirm-timeout", "2m", "ports"},
      {"--confirm=1", "ports"},
  };
  for (const auto& line : lines) {
    const Ran ran = RunCommandLine(line);
    const std::string shown = ::testing::PrintToString(line);
    EXPECT_EQ(ran.status, 2) << shown;
    EXPECT_THAT(ran.err, HasSubstr("Try 'vantorn --help'.")) << shown;
    // A script that reads the output must not find half a result there.
    EXPECT_EQ(ran.out, "") << shown;
  }
}

// A print server serves its printers on 9100, 9101, ...; only a port other than 9100 is named back.
TEST(ParseCommandLine, AnAddressMayNameItsPort) {
  // A repeated --ip adds a printer and keeps the order given; it does not replace the one before.
  const ParsedCommandLine parsed = ParseCommandLine(
      std::vector<std::string>{"--ip", "127.0.0.5:9101", "--ip", "127.0.0.6:9100", "firmware"});
  ASSERT_EQ(parsed.error, "");
  ASSERT_EQ(parsed.options.ips.size(), 2u);
  EXPECT_EQ(parsed.options.ips[0].port, 9101);
  EXPECT_EQ(parsed.options.ips[0].Text(), "127.0.0.5:9101");
  // The port was typed here, yet Text() drops it because 9100 is the default.
  EXPECT_EQ(parsed.options.ips[1].Text(), "127.0.0.6");
}

// With --json a script reads a usage error in the report, as every other outcome.
TEST(RunVantorn, UsageErrorsWithJsonAreReportedThere) {
  // The two errors arise at different stages: COM257 is a bad option value, while TCP/IP without
  // an address parses well and fails only because identify uses a port.
  for (const std::vector<std::string>& line : std::vector<std::vector<std::string>>{
           {"--json", "--port", "COM257", "ports"}, {"--json", "--port", "TCP/IP", "identify"}}) {
    const Ran ran = RunCommandLine(line);
    EXPECT_EQ(ran.status, 2);
    // The expected text stops at the opening quote of the error, so the wording of the message is
    // left free.
    EXPECT_THAT(ran.out, ::testing::StartsWith(
                             R"({"ok":false,"outcome":"usage","result":null,"messages":[],)"
                             R"("error":")"));
    EXPECT_THAT(ran.err, HasSubstr("Try 'vantorn --help'."));
  }
}

TEST(ParseCommandLine, ConfirmAndSerialOptions) {
  const ParsedCommandLine parsed =
      ParseCommandLine(std::vector<std::string>{"--confirm", "--confirm-timeout=3600", "--serial"});
  // The line has no command and still parses; a missing command is an error of RunVantorn, not of
  // the parser.
  ASSERT_EQ(parsed.error, "");
  EXPECT_TRUE(parsed.options.confirm);
  // 3600 is the largest value accepted.
  EXPECT_EQ(parsed.options.confirmTimeoutSeconds, 3600);
  EXPECT_TRUE(parsed.options.serial);
  EXPECT_FALSE(ParseCommandLine(std::vector<std::string>{}).options.confirmTimeoutSeconds);
}

// The parser stores the list's spelling, so later code need not compare without case. COM12 is
// accepted though the list's own serial ports end at nine.
TEST(ParseCommandLine, PortNamesInAnyCaseBecomeTheListsOwn) {
  const std::pair<std::string, std::string> cases[] = {{"com1", "COM1"},   {"Com9", "COM9"},
                                                       {"com12", "COM12"}, {"lpt3", "LPT3"},
                                                       {"usb", "USB"},     {"tcp/ip", "TCP/IP"}};
  for (const auto& [typed, listed] : cases) {
    const std::vector<std::string> line{"--port", typed, "ports"};
    const ParsedCommandLine parsed = ParseCommandLine(line);
    // "tcp/ip" has no address here and is still no parse error, since only the command decides
    // whether one is needed.
    EXPECT_EQ(parsed.error, "") << typed;
    EXPECT_EQ(parsed.options.port, listed) << typed;
  }
}

// Without an address the window's field holds 0.0.0.0, which is this machine, never a printer.
TEST(RunVantorn, TcpIpWithoutAddressIsAUsageErrorOnlyWhereAPortIsUsed) {
  const Ran ran = RunCommandLine({"--port", "TCP/IP", "identify"});
  EXPECT_EQ(ran.status, 2);
  EXPECT_THAT(ran.err, HasSubstr("--port TCP/IP needs --ip A.B.C.D"));

  testing_support::TempDir dir;
  // Version and help are answered before the address is asked for, so a port without one does no
  // harm.
  EXPECT_EQ(RunCommandLine({"--port", "TCP/IP", "--version"}).status, 0);
  EXPECT_EQ(RunCommandLine({"--port", "TCP/IP", "firmware", "--help"}).status, 0);
  // inspect uses no port, so the run gets as far as the missing file and fails with 1, not with
  // the usage status 2.
  const Ran inspect = RunCommandLine({"--port", "TCP/IP", "inspect", dir / "missing.fmw"});
  EXPECT_EQ(inspect.status, 1) << inspect.err;
  EXPECT_THAT(inspect.err, ::testing::Not(HasSubstr("--ip")));
}

TEST(RunVantorn, TraceFileThatCannotBeWrittenIsAUsageError) {
  testing_support::TempDir dir;
  // The new temporary directory has no "missing" inside it, so the trace file cannot be created
  // whatever rights the user has.
  const Ran ran = RunCommandLine({"--trace", dir / "missing/trace.txt", "ports"});
  EXPECT_EQ(ran.status, 2);
#ifdef _WIN32
  // The system's own words, which differ between Windows and Wine.
  EXPECT_THAT(ran.err, HasSubstr("missing/trace.txt: "));
#else
  EXPECT_THAT(ran.err, HasSubstr("missing/trace.txt: No such file or directory"));
#endif
}

TEST(RunVantorn, HelpListsEveryCommandAndOption) {
  const Ran ran = RunCommandLine({"--help"});
  EXPECT_EQ(ran.status, 0);
  EXPECT_THAT(ran.out, HasSubstr("\n  ports "));
  for (const OptionRow& option : OptionTable()) {
    // The line break and two spaces before the name, and the space after it, match only the
    // option's own row, not a mention in other text or a longer name.
    EXPECT_THAT(ran.out, HasSubstr("\n  " + OptionName(option) + " "));
  }
}

TEST(RunVantorn, HelpAfterOrBeforeACommandIsThatCommandsHelp) {
  for (const Command& command : Commands()) {
    const std::string name(command.name);
    // Help wins over the check of arguments: "ports extra" is a usage error, yet "ports a.fmw
    // --help" must exit with 0.
    for (const auto& line : std::vector<std::vector<std::string>>{
             {name, "--help"}, {name, "-h"}, {"-h", name}, {name, "a.fmw", "--help"}}) {
      const Ran ran = RunCommandLine(line);
      const std::string shown = ::testing::PrintToString(line);
      EXPECT_EQ(ran.status, 0) << shown;
      EXPECT_THAT(ran.out, ::testing::StartsWith("usage: vantorn [OPTIONS] " + name)) << shown;
      EXPECT_THAT(ran.out, HasSubstr(std::string(command.details))) << shown;
      EXPECT_THAT(ran.out, HasSubstr("\n  --port NAME, --ip ")) << shown;
      EXPECT_EQ(ran.err, "") << shown;
    }
    // Its own options with their help; another command's not at all.
    for (const OptionRow& option : OptionTable()) {
      const std::string row = "\n  " + OptionName(option) + " ";
      if (IsOptionOf(option, name)) {
        EXPECT_THAT(CommandHelpText(command), HasSubstr(row + std::string(option.argument)))
            << name;
      } else if (!option.commands.empty()) {
        // Options that every command takes have an empty commands field and are not checked here.
        EXPECT_THAT(CommandHelpText(command), ::testing::Not(HasSubstr(row))) << name;
      }
    }
  }
  // Without a command, -h gives the general help.
  EXPECT_EQ(RunCommandLine({"-h"}).out, HelpText());
}

TEST(RunVantorn, Version) {
  const Ran ran = RunCommandLine({"--version"});
  EXPECT_EQ(ran.status, 0);
  // The whole text is compared, so a new version number has to be entered here too.
  EXPECT_EQ(ran.out,
            "vantorn 3.02\n"
            "Copyright (C) 2026 the Vantorn Program developers.\n"
            "Licensed under the Apache License, Version 2.0 (LICENSE).\n");
}

TEST(RunVantorn, OptionsReachTheDialog) {
  const Ran ran = RunCommandLine({"--ip", "127.0.0.50", "--json", "ports"});
  // No printer listens at this address; ports succeeds even when the chosen port does not open.
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_THAT(ran.out, HasSubstr(R"({"name":"TCP/IP","kind":"tcp","device":"127.0.0.50:9100")"));
}

}  // namespace
