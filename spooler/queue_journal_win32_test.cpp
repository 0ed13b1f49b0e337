// The journal on Windows: its file renamed over and removed while its lock holds it, and what a
// start gives back of a journal whose devices are port names.
#include <gtest/gtest.h>

#include <filesystem>

#include "spooler/queue_journal.h"
#include "testing/temp_dir.h"

namespace {

TEST(QueueJournalWindows, IsRewrittenAndRemovedWhileItsLockHoldsIt) {
  testing_support::TempDir dir;
  const std::vector<MovedQueue> queues{{"receipts", "COM3:"}, {"kitchen", "COM3:", true}};
  Result<QueueJournal, LockError> begun = QueueJournal::Begin(dir.path(), "COM3:", queues);
  ASSERT_TRUE(begun) << begun.failure().reason;
  const std::string path = begun.value().path();

  // begun still holds the lock here, so a second opener must be told kLockHeld rather than be
  // handed a live run's journal.
  const Result<QueueJournal, TakeOverError> live = QueueJournal::TakeOver(path);
  ASSERT_FALSE(live);
  EXPECT_EQ(live.failure().code, TakeOverError{LockError::kLockHeld}) << live.failure().reason;

  // The range of one starting at queues[1] keeps only kitchen, the queue with wasStopped set, so
  // the rewrite has to carry that flag too.
  const Result<void, LockError> rewritten = begun.value().Settle({queues.begin() + 1, 1});
  ASSERT_TRUE(rewritten) << rewritten.failure().reason;
  // begun is still in scope, so this succeeds only if settling let go of the lock.
  Result<QueueJournal, TakeOverError> ended = QueueJournal::TakeOver(path);
  ASSERT_TRUE(ended) << ended.failure().reason;
  EXPECT_EQ(ended.value().record().queues, std::vector<MovedQueue>{queues[1]});

  // Settling with no queues left removes the file although ended has it open; the empty folder
  // also shows that no temporary file stayed behind.
  const Result<void, LockError> removed = ended.value().Settle({});
  ASSERT_TRUE(removed) << removed.failure().reason;
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(QueueJournalWindows, GivesBackOnlyWhatAMoveOffItsPortLeaves) {
  const struct {
    const char* winPort;
    MovedQueue queue;
    const char* device;
    const char* why;
  } cases[] = {
      {"COM3:", {"q", "COM3:"}, "FILE:", ""},
      {"COM3:", {"q", "COM3:"}, "COM3:", "it prints to COM3:, not to FILE: where a move leaves it"},
      {"COM3:",
       {"q", "COM4:"},
       "FILE:",
       "the journal gives it COM4:, which is not COM3's device COM3:"},
      {"COM3:", {"q", "COM3:", false, true}, "COM3:", "a queue of COM3 is moved, never held"},
      {"USB:", {"q", "USB001", false, true}, "USB001", ""},
      {"USB:", {"q", "USB001", false, true}, "FILE:", "it prints to FILE: now"},
      {"USB:",
       {"q", "COM3:", false, true},
       "COM3:",
       "the journal gives it COM3:, which is no USB printer"},
  };
  // An empty why means the queue is given back. A moved queue has to be on FILE:, a held one still
  // on its own USB port, which is why FILE: is right for COM3: and a change for USB001. The empty
  // device variables suffice, as a port here is its own device.
  for (const auto& c : cases) {
    EXPECT_EQ(WhyNotGivenBack(c.winPort, {}, c.queue, c.device), c.why)
        << c.winPort << " " << c.queue.deviceUri << " on " << c.device;
  }
}

}  // namespace
