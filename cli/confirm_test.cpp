// `vantorn firmware --confirm` run as a process against simulated printers that restart after a
// download. Addresses: 127.0.0.218 - 127.0.0.223 (testing/loopback.h).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "sim/printer_sim.h"
#include "testing/child_process.h"
#include "testing/made_image.h"
#include "testing/programs.h"
#include "testing/started_printer.h"
#include "testing/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using testing_support::ChildProcess;
using testing_support::kVantornBin;

std::vector<uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

// A printer of code 2 on address that restarts after a download as reboot says (none: it keeps
// running as it was), and the firmware command with --confirm against it. The one on .219 is back
// before the command first asks, so only its new token tells that it restarted.
struct Case {
  const char* address;
  std::optional<sim::Reboot> reboot;
  const char* timeout;  // --confirm-timeout: long where it comes back, short where it does not
  int exit;
  const char* json;     // in the --json report
  const char* message;  // on standard error, "" for none
};

TEST(ConfirmOption, WaitsForTheRestartAndReportsTheTokenBeforeAndAfter) {
  testing_support::TempDir dir;
  const std::string image = dir / "image.bin";
  ASSERT_TRUE(testing_support::MadeImage(image));

  const Case cases[] = {
      {"127.0.0.219", sim::Reboot{100ms, Bytes("_W66JV2")}, "30", 0,
       R"("confirm":{"outcome":"back","token_before":"_W66J","token_after":"_W66JV2",)", ""},
      {"127.0.0.220", sim::Reboot{2500ms, Bytes("_W66JV2")}, "30", 0,
       R"("confirm":{"outcome":"back","token_before":"_W66J","token_after":"_W66JV2",)", ""},
      {"127.0.0.221", sim::Reboot{std::nullopt, std::nullopt}, "3", 1,
       R"("confirm":{"outcome":"not_back","token_before":"_W66J","token_after":null,)",
       "the printer did not come back within 3 s"},
      {"127.0.0.222", sim::Reboot{2000ms, Bytes("_NA72_JOSKEWV")}, "30", 1,
       R"("confirm":{"outcome":"recovery","token_before":"_W66J","token_after":"_NA72_JOSKEWV",)",
       "the printer came back in recovery mode (model token _NA72_JOSKEWV)"},
      {"127.0.0.223", std::nullopt, "3", 1,
       R"("confirm":{"outcome":"not_restarted","token_before":"_W66J","token_after":null,)",
       "the printer did not restart within 3 s: it answered as _W66J all along"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    sim::Options options;
    options.tcpAddress = c.address;
    options.profile = sim::TokenPrinter("_W66J");
    options.reboot = c.reboot;
    const auto printer = testing_support::StartedPrinter(std::move(options));
    ChildProcess run({kVantornBin, "--port", "TCP/IP", "--ip", c.address, "--yes", "--json",
                      "--confirm", "--confirm-timeout", c.timeout, "firmware", image});
    EXPECT_EQ(run.Finish(60s), c.exit) << run.err();
    EXPECT_THAT(run.out(), HasSubstr(R"("completed":true)"));
    EXPECT_THAT(run.out(), HasSubstr(c.json));
    EXPECT_THAT(run.err(), HasSubstr(c.message));
    // The wait is said before it starts: a restart takes minutes with nothing else to see.
    EXPECT_THAT(run.err(), HasSubstr(std::string("vantorn: waiting for the restart of the printer "
                                                 "(at most ") +
                                     c.timeout + " s)…\n"));
    if (c.exit != 0) {
      EXPECT_THAT(run.out(), HasSubstr(std::string(R"("problem":")") + c.message));
    }
    // Nothing went to the printer after the image but identifications.
    EXPECT_EQ(printer->Frames().size(), 1u);
  }
}

// The tokens are the printer's bytes, shown escaped: a terminal must not act on them.
TEST(ConfirmOption, SaysBeforeAndAfterOnAPlainLine) {
  testing_support::TempDir dir;
  const std::string image = dir / "image.bin";
  ASSERT_TRUE(testing_support::MadeImage(image));
  sim::Options options;
  options.tcpAddress = "127.0.0.218";
  options.profile = sim::TokenPrinter("_W66J");
  options.reboot = sim::Reboot{2000ms, Bytes("_W66JV2\x1b[2J")};
  const auto printer = testing_support::StartedPrinter(std::move(options));
  ChildProcess run({kVantornBin, "--port", "TCP/IP", "--ip", "127.0.0.218", "--yes", "--confirm",
                    "firmware", image});
  ASSERT_EQ(run.Finish(60s), 0) << run.err();
  EXPECT_THAT(run.out(), testing::MatchesRegex("model token _W66J → _W66JV2\\\\x1b\\[2J \\(back "
                                               "after [0-9]+\\.[0-9] s\\)\n"));
}

// Over a serial line the port opens all along: the printer is away while it does not answer the
// identification, and back when it answers again.
TEST(ConfirmOption, AsksASerialPrinterAgainUntilItAnswersAfterItsRestart) {
  testing_support::TempDir dir;
  const std::string image = dir / "image.bin";
  ASSERT_TRUE(testing_support::MadeImage(image));
  sim::Options options;
  options.profile = sim::TokenPrinter("_W66J");
  options.reboot = sim::Reboot{2000ms, Bytes("_W66JV2")};
  const auto printer = testing_support::StartedPrinter(std::move(options));
  ChildProcess run({kVantornBin, "--port", "COM3", "--yes", "--confirm", "--confirm-timeout", "30",
                    "firmware", image},
                   {"VANTORN_COM3=" + printer->PtyPath()});
  ASSERT_EQ(run.Finish(60s), 0) << run.err();
  EXPECT_THAT(run.out(), HasSubstr("model token _W66J → _W66JV2 (back after "));
}

}  // namespace
