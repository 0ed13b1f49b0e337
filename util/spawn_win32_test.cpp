#include "util/win32.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/temp_dir.h"
#include "util/spawn.h"
#include "util/wide_text_win32.h"

namespace {

using namespace std::chrono_literals;
using Clock = SpawnedProcess::Clock;
using Stream = SpawnedProcess::Stream;

// The tests' child program, beside the tests.
std::string ChildProgram() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return Utf8Text(folder.substr(0, folder.find_last_of(L"\\/") + 1)) + "vantorn_util_child.exe";
}

SpawnedProcess Started(const std::vector<std::string>& argv,
                       const std::vector<std::string>& environment,
                       const std::string& stdinPath = "NUL") {
  Result<SpawnedProcess, SpawnError> started =
      SpawnedProcess::Start(argv[0], argv, environment, stdinPath);
  EXPECT_TRUE(started) << started.failure().reason;
  return std::move(started.value());
}

// Two children watched in one wait: each gets its own bytes, split into lines as they come; the
// arguments arrive as they were given, blanks, quotes, backslashes and all; the child sees only
// the environment and input it was given, and its exit code is its status.
TEST(SpawnedProcessWin32, PassesArgumentsWholeAndReadsEachChildsOutputs) {
  testing_support::TempDir dir;
  const std::string input = dir / "input";
  std::ofstream(input, std::ios::binary) << "typed\n";
  const std::vector<std::string> arguments = {"plain",
                                              "two words",
                                              "say \"hi\"",
                                              "ends\\",
                                              "a\\\\\"b",
                                              "",
                                              "tab\there",
                                              "\\\\server\\share\\",
                                              "caf\xc3\xa9 \xe2\x82\xac"};
  std::vector<std::string> argv = {ChildProgram(), "echo"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  SpawnedProcess first = Started(argv, {"GREETING=hi"}, input);
  SpawnedProcess second = Started({ChildProgram(), "echo", "second"}, {});
  SpawnedProcess* const both[] = {&first, &second};
  const auto deadline = Clock::now() + 60s;
  while ((first.OutputsOpen() || second.OutputsOpen()) && Clock::now() < deadline) {
    ReadOutputs(both, deadline);
  }
  ASSERT_FALSE(first.OutputsOpen());
  for (const std::string& argument : arguments)
    EXPECT_EQ(first.TakeLine(Stream::Out), "[" + argument + "]\n");
  EXPECT_EQ(first.TakeLine(Stream::Out), std::nullopt);
  EXPECT_EQ(first.TakeAll(Stream::Err), "hi\ntyped\n");
  EXPECT_EQ(second.TakeAll(Stream::Out), "[second]\n");
  EXPECT_EQ(second.TakeAll(Stream::Err), "none\n");

  const std::optional<int> status = first.Wait();
  ASSERT_TRUE(status);
  EXPECT_EQ(ExitStatusOf(*status), 3);
  EXPECT_EQ(first.pid(), -1);
  EXPECT_EQ(first.Wait(), std::nullopt) << "reaped once";
}

// A wait with a deadline returns while the child runs; one that is still running when its owner
// goes is ended, not left behind.
TEST(SpawnedProcessWin32, WaitsUntilADeadlineAndKillsWhatIsLeft) {
  HANDLE left = nullptr;
  {
    SpawnedProcess forgotten = Started({ChildProgram(), "sleep"}, CurrentEnvironment());
    EXPECT_EQ(forgotten.Wait(Clock::now() + 20ms), std::nullopt);
    ASSERT_GT(forgotten.pid(), 0);
    left = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(forgotten.pid()));
    ASSERT_NE(left, nullptr);
  }
  EXPECT_EQ(WaitForSingleObject(left, 0), WAIT_OBJECT_0) << "ended with its owner";
  CloseHandle(left);
}

// What cannot start says why, in the system's words.
TEST(SpawnedProcessWin32, StartFailureSaysWhy) {
  testing_support::TempDir dir;
  for (const auto& [program, stdinPath] :
       {std::pair<std::string, std::string>{dir / "absent.exe", "NUL"},
        {ChildProgram(), dir / "absent"}}) {
    const Result<SpawnedProcess, SpawnError> started =
        SpawnedProcess::Start(program, {program, "echo"}, {}, stdinPath);
    ASSERT_FALSE(started) << program;
    EXPECT_EQ(started.failure().reason, WindowsErrorText(ERROR_FILE_NOT_FOUND)) << program;
  }
}

}  // namespace
