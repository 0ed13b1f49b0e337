#include "util/run_lock.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "testing/scoped_env.h"
#include "testing/temp_dir.h"

namespace {

using testing_support::ScopedEnv;

TEST(StateDirectory, FollowsTheOverrideThenRootThenTheUsersStateFolder) {
  ScopedEnv home("HOME", "/home/tech");
  {
    ScopedEnv override("VANTORN_STATE_DIR", "/tmp/state");
    EXPECT_EQ(StateDirectory(), "/tmp/state");
  }
  ScopedEnv none("VANTORN_STATE_DIR", nullptr);
  struct Case {
    const char* xdg;
    const char* user;  // what a user who is not root gets
  };
  const Case cases[] = {{"/var/xdg", "/var/xdg/vantorn"},
                        {nullptr, "/home/tech/.local/state/vantorn"},
                        {"relative/xdg", "/home/tech/.local/state/vantorn"}};
  for (const Case& c : cases) {
    ScopedEnv xdg("XDG_STATE_HOME", c.xdg);
    EXPECT_EQ(StateDirectory(), geteuid() == 0 ? "/var/lib/vantorn" : c.user) << c.user;
  }
}

TEST(RunOwner, ReadsBackItsOwnLineAndNothingElse) {
  const RunOwner owner{"vantorn program", 1234, 5678};
  const std::optional<RunOwner> back = RunOwner::Decode(owner.Encode());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->program, "vantorn program");
  EXPECT_EQ(back->pid, 1234);
  EXPECT_EQ(back->startTime, 5678u);
  EXPECT_EQ(back->Name(), "vantorn program process 1234");
  for (const char* text : {"", "vantorn", "vantorn 12", " 12 34", "vantorn x 34", "vantorn 12 -3",
                           "vantorn 0 34", "vantorn 99999999999 34", "vantorn 12  34"}) {
    EXPECT_FALSE(RunOwner::Decode(text)) << text;
  }
  EXPECT_EQ(ThisRun().pid, getpid());
  EXPECT_GT(ThisRun().startTime, 0u);
}

// One open file of a lock path at a time holds it, even within a process; a port lock this process
// holds is its own to take again, and names it to anyone else.
TEST(PortLock, IsTheHoldersUntilItEnds) {
  testing_support::TempDir dir;
  ScopedEnv state("VANTORN_STATE_DIR", (dir / "state").c_str());
  ASSERT_TRUE(HoldPortLock("COM8"));
  EXPECT_TRUE(HoldPortLock("COM8"));
  const Result<std::optional<LockedFile>> borrowed = BorrowPortLock("COM8");
  ASSERT_TRUE(borrowed);
  EXPECT_FALSE(borrowed.value()) << "nothing to give back: the process keeps it";
  const std::string path = dir / "state/port-COM8.lock";
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, ThisRun().Encode());
  const Result<LockedFile> again = LockedFile::Take(path, false);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.failure().code, kLockHeld);

  EXPECT_EQ(LockedFile::Take(dir / "state/none", false).failure().code, kLockGone);
  EXPECT_EQ(HoldPortLock("../COM8").failure().code, kLockFailed);
}

}  // namespace
