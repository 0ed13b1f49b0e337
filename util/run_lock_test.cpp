#include "util/run_lock.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "testing/scoped_env.h"
#include "testing/temp_dir.h"

namespace {

using ::testing::HasSubstr;
using testing_support::ScopedEnv;

// "Another owner" as root makes it; a user who is not root cannot give a file away.
bool GiveAway(const std::string& path) {
  return lchown(path.c_str(), 65534, 65534) == 0;
}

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
  const Result<std::optional<LockedFile>, LockError> borrowed = BorrowPortLock("COM8");
  ASSERT_TRUE(borrowed);
  EXPECT_FALSE(borrowed.value()) << "nothing to give back: the process keeps it";
  const std::string path = dir / "state/port-COM8.lock";
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, ThisRun().Encode());
  const Result<LockedFile, LockError> again = LockedFile::Take(path, false);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.failure().code, LockError::kLockHeld);

  EXPECT_EQ(LockedFile::Take(dir / "state/none", false).failure().code, LockError::kLockGone);
  EXPECT_EQ(HoldPortLock("../COM8").failure().code, LockError::kLockFailed);
}

// A folder that anyone but the user may change, or that is not a folder, holds nothing a run
// trusts: root's named folder as anyone's. A missing one is made private and taken.
TEST(StateDirectory, IsTakenOnlyWhenItIsTheUsersAlone) {
  testing_support::TempDir dir;
  EXPECT_EQ(CheckStateDirectory(dir / "none").failure().code, LockError::kLockGone);
  ASSERT_TRUE(MakeStateDirectory(dir / "made/state"));
  EXPECT_TRUE(CheckStateDirectory(dir / "made/state"));

  struct Case {
    const char* name;
    std::function<bool(const std::string&)> plant;
    const char* says;
  };
  const Case cases[] = {
      {"open",
       [](const std::string& p) {
         return mkdir(p.c_str(), 0700) == 0 && chmod(p.c_str(), 0777) == 0;
       },
       "may be changed by other users (mode 0777)"},
      {"group",
       [](const std::string& p) {
         return mkdir(p.c_str(), 0700) == 0 && chmod(p.c_str(), 0770) == 0;
       },
       "may be changed by other users (mode 0770)"},
      {"theirs", [](const std::string& p) { return mkdir(p.c_str(), 0700) == 0 && GiveAway(p); },
       "belongs to nobody"},
      {"link",
       [&dir](const std::string& p) { return symlink((dir / "made").c_str(), p.c_str()) == 0; },
       "is not a folder"},
      {"file", [](const std::string& p) { return std::ofstream(p).good(); }, "is not a folder"},
  };
  for (const Case& c : cases) {
    if (geteuid() != 0 && std::string(c.name) == "theirs") continue;
    const std::string path = dir / c.name;
    if (!c.plant(path)) {
      ADD_FAILURE() << c.name << ": cannot plant it";
      continue;
    }
    for (const Result<void, LockError>& refused :
         {CheckStateDirectory(path), MakeStateDirectory(path)}) {
      ASSERT_FALSE(refused) << c.name;
      EXPECT_EQ(refused.failure().code, LockError::kLockFailed) << c.name;
      EXPECT_THAT(refused.failure().reason, HasSubstr("state folder " + path)) << c.name;
      EXPECT_THAT(refused.failure().reason, HasSubstr(c.says)) << c.name;
      EXPECT_THAT(refused.failure().reason, HasSubstr("set VANTORN_STATE_DIR to another"));
    }
  }
  // A port lock in such a folder is not taken, and says why.
  ScopedEnv state("VANTORN_STATE_DIR", (dir / "open").c_str());
  const Result<void, LockError> held = HoldPortLock("COM5");
  ASSERT_FALSE(held);
  EXPECT_EQ(held.failure().code, LockError::kLockFailed);
  EXPECT_THAT(held.failure().reason, HasSubstr("mode 0777"));
  EXPECT_FALSE(std::filesystem::exists(dir / "open/port-COM5.lock"));
}

// Whatever stands in a lock file's place that the user did not make private is refused, named,
// and never followed or written.
TEST(PortLock, RefusesWhatWasPlantedInTheLockFilesPlace) {
  testing_support::TempDir dir;
  ScopedEnv state("VANTORN_STATE_DIR", dir.path().c_str());
  const std::string target = dir / "target";
  std::ofstream(target) << "left as it was\n";
  struct Case {
    const char* port;
    std::function<bool(const std::string&)> plant;
    const char* says;
  };
  const Case cases[] = {
      {"COM4", [&target](const std::string& p) { return symlink(target.c_str(), p.c_str()) == 0; },
       "is a symbolic link, which is never followed; remove it"},
      {"COM5", [](const std::string& p) { return mkdir(p.c_str(), 0700) == 0; },
       "is a folder; remove it"},
      {"COM6", [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; },
       "is not a regular file; remove it"},
      {"COM7",
       [](const std::string& p) { return std::ofstream(p).good() && chmod(p.c_str(), 0666) == 0; },
       "may be changed by other users (mode 0666)"},
      {"COM8", [](const std::string& p) { return std::ofstream(p).good() && GiveAway(p); },
       "belongs to nobody"},
  };
  for (const Case& c : cases) {
    if (geteuid() != 0 && std::string(c.port) == "COM8") continue;
    const std::string path = dir / ("port-" + std::string(c.port) + ".lock");
    if (!c.plant(path)) {
      ADD_FAILURE() << c.port << ": cannot plant it";
      continue;
    }
    const Result<void, LockError> held = HoldPortLock(c.port);
    ASSERT_FALSE(held) << c.port;
    EXPECT_EQ(held.failure().code, LockError::kLockFailed) << c.port;
    EXPECT_THAT(held.failure().reason, HasSubstr(path)) << c.port;
    EXPECT_THAT(held.failure().reason, HasSubstr(c.says)) << c.port;
    EXPECT_EQ(BorrowPortLock(c.port).failure().code, LockError::kLockFailed) << c.port;
  }
  std::ifstream in(target);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "left as it was");
}

// The holder's name is read from a file: it reaches the message as text, not as terminal controls.
TEST(PortLock, NamesItsHolderAsPrintableText) {
  testing_support::TempDir dir;
  ScopedEnv state("VANTORN_STATE_DIR", dir.path().c_str());
  const std::string path = dir / "port-COM2.lock";
  std::ofstream(path) << "van\x1b]0;owned\x07torn 4242 17\n";
  chmod(path.c_str(), 0600);
  const Result<LockedFile, LockError> holder = LockedFile::Take(path, false);
  ASSERT_TRUE(holder) << holder.failure().reason;
  const Result<void, LockError> held = HoldPortLock("COM2");
  ASSERT_FALSE(held);
  EXPECT_EQ(held.failure().code, LockError::kLockHeld);
  EXPECT_EQ(held.failure().reason, "in use by van\\x1b]0;owned\\x07torn process 4242");
}

// A port named by its device path keeps its lock and journals under a name the state folder takes.
TEST(PortLock, ADevicePathTakesAFileNameOfItsOwn) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"COM3", "COM3"},
      {"127.0.0.5-9101", "127.0.0.5-9101"},
      {"/dev/ttyUSB0", "dev-ttyUSB0"},
      {"/dev/serial/by-id/usb-FTDI_A1:2", "dev-serial-by-id-usb-FTDI-A1-2"},
  };
  for (const auto& [port, name] : cases) EXPECT_EQ(PortFileName(port), name) << port;
  testing_support::TempDir dir;
  testing_support::ScopedEnv state("VANTORN_STATE_DIR", (dir / "state").c_str());
  const Result<std::optional<LockedFile>, LockError> lock = BorrowPortLock("/dev/ttyUSB7");
  ASSERT_TRUE(lock) << lock.failure().reason;
  EXPECT_TRUE(std::filesystem::exists(dir / "state/port-dev-ttyUSB7.lock"));
}

}  // namespace
