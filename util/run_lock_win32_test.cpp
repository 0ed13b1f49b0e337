#include "util/win32.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testing/scoped_env.h"
#include "testing/temp_dir.h"
#include "util/run_lock.h"
#include "util/spawn.h"
#include "util/wide_text_win32.h"

namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using testing_support::ScopedEnv;

TEST(StateDirectoryWin32, FollowsTheOverrideThenTheLocalApplicationData) {
  ScopedEnv override("VANTORN_STATE_DIR", "C:\\state");
  ScopedEnv local("LOCALAPPDATA", "C:\\Users\\tech\\AppData\\Local");
  EXPECT_EQ(StateDirectory(), "C:\\state");
  ScopedEnv none("VANTORN_STATE_DIR", nullptr);
  EXPECT_EQ(StateDirectory(), "C:\\Users\\tech\\AppData\\Local\\vantorn");
  ScopedEnv relative("LOCALAPPDATA", "AppData\\Local");
  EXPECT_EQ(StateDirectory(), "");
  EXPECT_EQ(MakeStateDirectory("").failure().reason, "no state folder (LOCALAPPDATA is not set)");
}

TEST(RunOwnerWin32, ThisRunIsNamedByItsProgramIdAndCreationTime) {
  EXPECT_EQ(ThisRun().program, "vantorn_tests");
  EXPECT_EQ(ThisRun().pid, static_cast<pid_t>(GetCurrentProcessId()));
  EXPECT_GT(ThisRun().startTime, 0u);
}

// A folder is made with its parents and taken; what is not a folder is refused and named.
TEST(StateDirectoryWin32, IsTakenOnlyWhenItIsAFolder) {
  testing_support::TempDir dir;
  EXPECT_EQ(CheckStateDirectory(dir / "none").failure().code, LockError::kLockGone);
  ASSERT_TRUE(MakeStateDirectory(dir / "made/state"));
  EXPECT_TRUE(CheckStateDirectory(dir / "made/state"));
  std::ofstream(dir / "file") << "x";
  for (const Result<void, LockError>& refused :
       {CheckStateDirectory(dir / "file"), MakeStateDirectory(dir / "file")}) {
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.failure().code, LockError::kLockFailed);
    EXPECT_THAT(refused.failure().reason,
                HasSubstr("state folder " + dir / "file" + " is not a folder"));
    EXPECT_THAT(refused.failure().reason, HasSubstr("set VANTORN_STATE_DIR to another"));
  }
}

// One open file of a lock path holds it, even within a process; another process is refused and
// told who holds it, read from the locked file, until the holder ends, even when it is killed.
TEST(PortLockWin32, IsTheHoldersUntilItEnds) {
  testing_support::TempDir dir;
  ScopedEnv state("VANTORN_STATE_DIR", (dir / "state").c_str());
  {
    const Result<std::optional<LockedFile>, LockError> borrowed = BorrowPortLock("COM8");
    ASSERT_TRUE(borrowed && borrowed.value()) << borrowed.failure().reason;
    const Result<LockedFile, LockError> again =
        LockedFile::Take(dir / "state/port-COM8.lock", false);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.failure().code, LockError::kLockHeld);
  }
  EXPECT_EQ(LockedFile::Take(dir / "state/none", false).failure().code, LockError::kLockGone);

  wchar_t self[MAX_PATH];
  std::wstring folder(self, GetModuleFileNameW(nullptr, self, MAX_PATH));
  const std::string child =
      Utf8Text(folder.substr(0, folder.find_last_of(L"\\/") + 1)) + "vantorn_util_child.exe";
  {
    Result<SpawnedProcess, SpawnError> holder =
        SpawnedProcess::Start(child, {child, "hold", "COM3"}, CurrentEnvironment(), "NUL");
    ASSERT_TRUE(holder) << holder.failure().reason;
    SpawnedProcess* const watched[] = {&holder.value()};
    std::optional<std::string> line;
    const auto deadline = SpawnedProcess::Clock::now() + 60s;
    while (!(line = holder.value().TakeLine(SpawnedProcess::Stream::Out)) &&
           !holder.value().Ended(SpawnedProcess::Stream::Out) &&
           SpawnedProcess::Clock::now() < deadline) {
      ReadOutputs(watched, deadline);
    }
    ASSERT_EQ(line, "held\n");
    const Result<void, LockError> held = HoldPortLock("COM3");
    ASSERT_FALSE(held);
    EXPECT_EQ(held.failure().code, LockError::kLockHeld);
    EXPECT_EQ(held.failure().reason,
              "in use by vantorn_util_child process " + std::to_string(holder.value().pid()));
  }  // the holder is killed, its lock with it
  const Result<std::optional<LockedFile>, LockError> freed = BorrowPortLock("COM3");
  EXPECT_TRUE(freed && freed.value());
}

// A held file may be read, renamed and removed by others, as the print queue journal does, and
// the lock goes with the file under its new name; a folder in its place is refused.
TEST(LockedFileWin32, StaysOpenToRenamingAndRefusesAFolder) {
  testing_support::TempDir dir;
  const std::string temp = dir / "journal.tmp";
  const std::string path = dir / "journal";
  Result<LockedFile, LockError> file = LockedFile::Take(temp, true);
  ASSERT_TRUE(file) << file.failure().reason;
  ASSERT_TRUE(file.value().Write("first\nsecond\n", true));
  ASSERT_TRUE(MoveFileExW(WideText(temp).c_str(), WideText(path).c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      << WindowsErrorText(GetLastError());
  EXPECT_EQ(LockedFile::Take(path, false).failure().code, LockError::kLockHeld);
  ASSERT_TRUE(file.value().Write("short\n", false));
  EXPECT_EQ(file.value().Read().value(), "short\n");
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "short");
  in.close();
  EXPECT_TRUE(DeleteFileW(WideText(path).c_str()));

  std::filesystem::create_directory(dir / "port-COM5.lock");
  ScopedEnv state("VANTORN_STATE_DIR", dir.path().c_str());
  const Result<void, LockError> refused = HoldPortLock("COM5");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.failure().code, LockError::kLockFailed);
  EXPECT_THAT(refused.failure().reason, HasSubstr("is a folder; remove it"));
}

}  // namespace
