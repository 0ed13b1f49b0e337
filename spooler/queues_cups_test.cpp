// The spooler's answers when it cannot be asked at all; the moves against a running spooler are
// tested through the dialog in ui/queue_moves_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spooler/print_queues.h"

namespace {

// Without the client library there is no spooler to ask: every move says so, asks nothing, and
// the job goes on as it does when no spooler answers.
TEST(QueueMovesWithoutClientLibrary, AskNothingAndSaySo) {
  const CupsLibraryResult absent = LoadCupsLibrary("libcups-absent.so.2");
  ASSERT_FALSE(absent);
  std::vector<std::string> notes;
  const SpoolerNote note = [&notes](const std::string& line) { notes.push_back(line); };
  const std::vector<MovedQueue> moved{{"com3", "serial:/dev/ttyS2", false}};
  const std::string noSpooler =
      "print queues: no print spooler answers (" + absent.failure().reason + "), so no queue ";

  const Result<std::vector<MovedQueue>, SpoolerError> found =
      FindQueuesOnPort("COM3:", {}, 256, note, absent);
  ASSERT_FALSE(found);
  const Result<void, SpoolerError> away = MoveQueuesAway(moved, note, absent);
  ASSERT_FALSE(away);
  const QueuesGivenBack back =
      GiveQueuesBack(moved, note, {2, std::chrono::milliseconds(1)}, absent);
  for (const Failure<SpoolerError>& failure : {found.failure(), away.failure()}) {
    EXPECT_EQ(failure.code, SpoolerError::kNoSpoolerAnswers) << failure.reason;
  }
  EXPECT_EQ(found.failure().reason, noSpooler + "printing to COM3 was moved");
  EXPECT_EQ(away.failure().reason, noSpooler + "was moved to file:/dev/null");
  ASSERT_EQ(back.stillAway.size(), 1u);
  EXPECT_EQ(back.stillAway[0].name, "com3");
  EXPECT_TRUE(back.back.empty() && back.leftAlone.empty());
  ASSERT_FALSE(back.lastTry);
  EXPECT_EQ(back.lastTry.failure().code, SpoolerError::kNoSpoolerAnswers);
  EXPECT_EQ(back.lastTry.failure().reason,
            "no print spooler answers (" + absent.failure().reason + ")");
  EXPECT_TRUE(notes.empty());
}

}  // namespace
