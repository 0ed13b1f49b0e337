#include "cli/options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "cli/vantorn.h"
#include "testing/temp_dir.h"

namespace {

using ::testing::HasSubstr;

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
  EXPECT_EQ(o.ip, 0x7FA8000Au);
  EXPECT_EQ(o.baud, "9600");
  EXPECT_EQ(o.korean, 1);
  EXPECT_TRUE(o.yes);
  EXPECT_TRUE(o.json);
  EXPECT_EQ(o.tracePath, "t.txt");
  EXPECT_EQ(o.command, "firmware");
  EXPECT_THAT(o.arguments, ::testing::ElementsAre("a.fmw", "--odd"));
}

TEST(ParseCommandLine, DefaultsLeaveTheWindowsChoices) {
  const std::vector<std::string> line{"ports"};
  const GlobalOptions o = ParseCommandLine(line).options;
  EXPECT_FALSE(o.port || o.ip || o.baud || o.korean);
  EXPECT_FALSE(o.yes || o.json || o.help || o.version);
}

TEST(RunVantorn, UsageErrorsExitWithTwoAndPointToHelp) {
  const std::vector<std::vector<std::string>> lines{
      {"--port", "COM10", "ports"},
      {"--port", "com1", "ports"},
      {"--port", "TCP", "ports"},
      {"--ip", "1.2.3", "ports"},
      {"--ip", "1.2.3.256", "ports"},
      {"--ip", "", "ports"},
      {"--baud", "1200", "ports"},
      {"--baud", "115200 ", "ports"},
      {"--lang", "de", "ports"},
      {"--port"},
      {"--yes=1", "ports"},
      {"-h", "ports"},
      {},
      {"launch"},
      {"ports", "extra"},
  };
  for (const auto& line : lines) {
    const Ran ran = RunCommandLine(line);
    const std::string shown = ::testing::PrintToString(line);
    EXPECT_EQ(ran.status, 2) << shown;
    EXPECT_THAT(ran.err, HasSubstr("Try 'vantorn --help'.")) << shown;
    EXPECT_EQ(ran.out, "") << shown;
  }
}

TEST(RunVantorn, TraceFileThatCannotBeWrittenIsAUsageError) {
  testing_support::TempDir dir;
  const Ran ran = RunCommandLine({"--trace", dir / "missing/trace.txt", "ports"});
  EXPECT_EQ(ran.status, 2);
  EXPECT_THAT(ran.err, HasSubstr("missing/trace.txt: No such file or directory"));
}

TEST(RunVantorn, HelpListsEveryCommandAndOption) {
  const Ran ran = RunCommandLine({"--help"});
  EXPECT_EQ(ran.status, 0);
  EXPECT_THAT(ran.out, HasSubstr("\n  ports "));
  for (const OptionRow& option : OptionTable()) {
    EXPECT_THAT(ran.out, HasSubstr("\n  " + std::string(option.name) + " "));
  }
}

TEST(RunVantorn, Version) {
  const Ran ran = RunCommandLine({"--version"});
  EXPECT_EQ(ran.status, 0);
  EXPECT_EQ(ran.out, "vantorn 3.02\n");
}

TEST(RunVantorn, OptionsReachTheDialog) {
  const Ran ran = RunCommandLine({"--ip", "127.0.0.50", "--json", "ports"});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_THAT(ran.out, HasSubstr(R"({"name":"TCP/IP","kind":"tcp","device":"127.0.0.50:9100")"));
}

}  // namespace
