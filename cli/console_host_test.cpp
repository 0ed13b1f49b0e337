/*
 * Runs ConsoleHost against string streams and compares the text it writes, so wording, blanks and
 * line breaks are part of what is checked. Questions get their answers from an input stream
 * standing for the terminal, and progress steps get a pace computed by PaceOf. The interrupt tests
 * raise a real SIGINT while an InterruptGuard is alive; the host learns of it only when its next
 * call compares the guard's count with the number it has already noted. Order therefore matters:
 * guard, signal, then the call that should speak.
 */
#include "cli/console_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#include <thread>

#include "cli/interrupt_guard.h"
#include "link/port_config.h"
#include "testing/scoped_env.h"
#include "testing/temp_dir.h"

namespace {

using testing_support::ScopedEnv;

constexpr MsgStyle kQuestion{MsgIcon::None, MsgButtons::YesNo};

class ConsoleHostTest : public ::testing::Test {
 protected:
  // The host keeps a reference to its stream, so the stream lives in the fixture and outlasts a
  // host made in the test body.
  std::ostringstream err_;
};

TEST_F(ConsoleHostTest, MessageIsOneLineOfCaptionAndText) {
  ConsoleHost host(err_, nullptr, false);
  // The \r\n pair collapses to a single blank and the trailing blank is trimmed from the printed
  // line, while shown() must still hold the text untouched.
  EXPECT_EQ(host.MessageBox("Firmware download completed,\r\nAfter printer rebooting ", "Firmware",
                            {MsgIcon::Information, MsgButtons::Ok}, {}),
            MsgAnswer::Ok);
  EXPECT_EQ(host.AppMessageBox("File Open Failed.", {}, "/tmp/fw.bin: Permission denied"),
            MsgAnswer::Ok);
  EXPECT_EQ(err_.str(), "Firmware: Firmware download completed, After printer rebooting\n" +
                            std::string(kApplicationTitle) +
                            ": File Open Failed.\nvantorn: /tmp/fw.bin: Permission denied\n");
  ASSERT_EQ(host.shown().size(), 2u);
  EXPECT_EQ(host.shown()[0].text, "Firmware download completed,\r\nAfter printer rebooting ");
  EXPECT_EQ(host.shown()[1].caption, kApplicationTitle);
}

TEST_F(ConsoleHostTest, QuestionsAreAnsweredByYesTheTerminalOrNo) {
  struct Case {
    const char* terminal;  // nullptr: no terminal
    bool assumeYes;
    MsgAnswer answer;
  };
  // assumeYes wins before the terminal is looked at, hence "n" with true gives Yes. An empty line
  // and an empty stream, where the read fails, both leave the reply empty and count as No.
  const Case cases[] = {
      {nullptr, true, MsgAnswer::Yes},  {"n\n", true, MsgAnswer::Yes},
      {nullptr, false, MsgAnswer::No},  {"y\n", false, MsgAnswer::Yes},
      {"YES\n", false, MsgAnswer::Yes}, {"n\n", false, MsgAnswer::No},
      {"\n", false, MsgAnswer::No},     {"", false, MsgAnswer::No},
  };
  for (const Case& c : cases) {
    std::ostringstream err;
    std::istringstream terminal(c.terminal != nullptr ? c.terminal : "");
    ConsoleHost host(err, c.terminal != nullptr ? &terminal : nullptr, c.assumeYes);
    EXPECT_EQ(host.MessageBox("Do you want to download firmware?", "FIRMWARE", kQuestion, {}),
              c.answer)
        << "--yes " << c.assumeYes << " terminal " << (c.terminal ? c.terminal : "none");
    ASSERT_EQ(host.shown().size(), 1u);
    EXPECT_EQ(host.shown()[0].answer, c.answer);
    // Only the start is compared, because what follows the prompt differs: " yes", the remark
    // about a missing terminal, or just a blank.
    EXPECT_EQ(err.str().rfind("FIRMWARE: Do you want to download firmware? [y/N]", 0), 0u);
  }
}

}  // namespace

TEST(ProgressLine, PercentBytesRateAndTimeLeft) {
  using std::chrono::milliseconds;
  // Percent is integer division, so 1024 of 1024000 shows 0%. That row has 1022976 bytes left at
  // 1024 a second: 999 seconds, or 16:39. A total of zero counts as 100%, which also avoids
  // dividing by zero.
  const struct {
    int64_t sent;
    int64_t total;
    milliseconds elapsed;
    std::string line;
  } cases[] = {
      {0, 1000, milliseconds(0), "   0%  0/1000 bytes  -- KiB/s  -:-- left"},
      {512, 1024, milliseconds(1000), "  50%  512/1024 bytes  0.5 KiB/s  0:01 left"},
      {1024, 1'024'000, milliseconds(1000), "   0%  1024/1024000 bytes  1.0 KiB/s  16:39 left"},
      {1'449'991, 1'449'991, milliseconds(2000),
       " 100%  1449991/1449991 bytes  708.0 KiB/s  0:00 left"},
      {0, 0, milliseconds(5), " 100%  0/0 bytes  -- KiB/s  -:-- left"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProgressLine(c.sent, c.total, PaceOf(c.sent, c.total, c.elapsed)), c.line);
  }
}

TEST_F(ConsoleHostTest, ProgressIsDrawnOnlyOnATerminalAndMessagesStartBelowIt) {
  ConsoleHost quiet(err_, nullptr, false);
  quiet.ProgressCreate();
  // A step with sent equal to total skips the redraw interval, so the silence here comes from the
  // terminal setting and not from throttling.
  quiet.ProgressBytes(1024, 1024, PaceOf(1024, 1024, std::chrono::seconds(1)));
  quiet.ProgressDestroy();
  EXPECT_EQ(err_.str(), "");

  ConsoleHost host(err_, nullptr, false);
  host.SetProgressOnTerminal(true);
  host.ProgressCreate();
  host.ProgressBytes(512, 2048, PaceOf(512, 2048, std::chrono::seconds(1)));
  // The message ends the open progress line and clears progressShown_, so ProgressDestroy adds no
  // second line break.
  host.MessageBox("Communication error. Unavailable to download.", "DOWNLOAD", {}, {});
  host.ProgressDestroy();
  EXPECT_THAT(err_.str(),
              ::testing::MatchesRegex("\r  25%  512/2048 bytes  .* left\x1b\\[K\n"
                                      "DOWNLOAD: Communication error. Unavailable to download.\n"));
}

// Ctrl-C only sets the guard's flag; the console says what happens next the moment the job draws
// progress again, once, whether or not a progress line is shown.
TEST_F(ConsoleHostTest, AnInterruptedTransferSaysOnceThatItFinishesFirst) {
  for (const bool onTerminal : {false, true}) {
    std::ostringstream err;
    ConsoleHost host(err, nullptr, false);
    host.SetProgressOnTerminal(onTerminal);
    // Without a handler SIGINT would end the test process. The guard is made anew for each round,
    // as is the host, whose noted count starts at zero.
    const InterruptGuard guard;
    host.ProgressCreate();
    host.ProgressBytes(1024, 1'024'000, PaceOf(1024, 1'024'000, std::chrono::seconds(1)));
    ASSERT_EQ(raise(SIGINT), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Well within 100 ms of the first draw, this step normally prints the note but no progress
    // line. The next one is drawn regardless, since it completes the total.
    host.ProgressBytes(2048, 1'024'000, PaceOf(2048, 1'024'000, std::chrono::seconds(1)));
    host.ProgressBytes(1'024'000, 1'024'000, PaceOf(1'024'000, 1'024'000, std::chrono::seconds(1)));
    host.ProgressDestroy();
    const std::string note =
        "vantorn: interrupted: finishing the transfer \\(about [0-9]+:[0-9]{2} left\\), then "
        "stopping\n";
    EXPECT_THAT(err.str(), ::testing::MatchesRegex(onTerminal ? "\r.*\n" + note + "\r.*\n" : note))
        << err.str();
  }
}

// A second Ctrl-C is answered too: the technician learns again what the command waits for.
TEST_F(ConsoleHostTest, EachInterruptIsAnswered) {
  ConsoleHost host(err_, nullptr, false);
  const InterruptGuard guard;
  host.ProgressCreate();
  host.ProgressBytes(1024, 1'024'000, PaceOf(1024, 1'024'000, std::chrono::seconds(1)));
  for (int press = 0; press < 2; ++press) {
    ASSERT_EQ(raise(SIGINT), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    host.ProgressBytes(2048 + press, 1'024'000,
                       PaceOf(2048 + press, 1'024'000, std::chrono::seconds(1)));
    // The same step again with no new signal must add nothing, so each press yields one note.
    host.ProgressBytes(2048 + press, 1'024'000,
                       PaceOf(2048 + press, 1'024'000, std::chrono::seconds(1)));
  }
  host.ProgressBusy(std::chrono::seconds(3));
  EXPECT_THAT(err_.str(),
              ::testing::MatchesRegex(
                  "vantorn: interrupted: finishing the transfer [^\n]*\n"
                  "vantorn: interrupted: again: still finishing the transfer under way first "
                  "\\(about [0-9]+:[0-9]{2} left\\), since a cut-off image leaves the printer "
                  "unusable; then the port is closed and any moved print queues given back\n"));
}

TEST_F(ConsoleHostTest, AnInterruptAfterTheLastBlockIsToldWhenTheProgressEnds) {
  ConsoleHost host(err_, nullptr, false);
  const InterruptGuard guard;
  host.ProgressCreate();
  host.ProgressBytes(1024, 1024, PaceOf(1024, 1024, std::chrono::seconds(1)));
  ASSERT_EQ(raise(SIGINT), 0);
  // The last step came before the signal, which leaves this call as the only one that can report
  // it.
  host.ProgressDestroy();
  EXPECT_EQ(err_.str(),
            "vantorn: interrupted: the transfer has ended; the port is closed and any moved print "
            "queues given back next\n");
}

TEST_F(ConsoleHostTest, AnInterruptedQuestionIsAnsweredNo) {
  // A "y" is waiting, yet the interrupt is checked before the read, so it is never taken as
  // consent.
  std::istringstream terminal("y\n");
  ConsoleHost host(err_, &terminal, false);
  const InterruptGuard guard;
  ASSERT_EQ(raise(SIGINT), 0);
  EXPECT_EQ(host.MessageBox("Do you want to download firmware?", "FIRMWARE", kQuestion, {}),
            MsgAnswer::No);
  EXPECT_EQ(err_.str(),
            "FIRMWARE: Do you want to download firmware? [y/N] \n"
            "vantorn: interrupted: stopped at the question, which is answered No\n");
}
