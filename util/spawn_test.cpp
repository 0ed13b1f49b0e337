#include "util/spawn.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <fstream>

#include "testing/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using Clock = SpawnedProcess::Clock;
using Stream = SpawnedProcess::Stream;

SpawnedProcess Started(const std::vector<std::string>& argv,
                       const std::vector<std::string>& environment = {},
                       const std::string& stdinPath = "/dev/null") {
  Result<SpawnedProcess, SpawnError> started =
      SpawnedProcess::Start(argv[0], argv, environment, stdinPath);
  EXPECT_TRUE(started) << started.failure().reason;
  return std::move(started.value());
}

// Two children watched in one wait: each gets its own bytes, split into lines as they come, the
// last line without its newline; the child sees only the environment and input it was given.
TEST(SpawnedProcess, ReadsEachChildsOutputsThenReapsIt) {
  testing_support::TempDir dir;
  const std::string input = dir / "input";
  std::ofstream(input) << "typed\n";
  SpawnedProcess first =
      Started({"/bin/sh", "-c",
               R"(printf 'one\ntwo'; echo "$GREETING ${HOME-none}" >&2; /bin/cat >&2; exit 3)"},
              {"GREETING=hi"}, input);
  SpawnedProcess second = Started({"/bin/echo", "second"});
  SpawnedProcess* const both[] = {&first, &second};
  const auto deadline = Clock::now() + 20s;
  while ((first.OutputsOpen() || second.OutputsOpen()) && Clock::now() < deadline) {
    ReadOutputs(both, deadline);
  }
  ASSERT_FALSE(first.OutputsOpen());
  EXPECT_EQ(first.TakeLine(Stream::Out), "one\n");
  EXPECT_EQ(first.TakeLine(Stream::Out), "two");
  EXPECT_EQ(first.TakeLine(Stream::Out), std::nullopt);
  EXPECT_EQ(first.TakeAll(Stream::Err), "hi none\ntyped\n");
  EXPECT_EQ(second.TakeAll(Stream::Out), "second\n");
  EXPECT_EQ(second.TakeAll(Stream::Err), "");

  const std::optional<int> status = first.Wait();
  ASSERT_TRUE(status && WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 3);
  EXPECT_EQ(first.pid(), -1);
  EXPECT_EQ(first.Wait(), std::nullopt) << "reaped once";
}

// A wait with a deadline returns while the child runs; a signal then ends it, though the parent
// blocked that signal while it started the child; and one that is still running when its owner
// goes is killed and reaped.
TEST(SpawnedProcess, WaitsUntilADeadlineSignalsAndKillsWhatIsLeft) {
  sigset_t term;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  sigset_t previous;
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &term, &previous), 0);
  SpawnedProcess sleeper = Started({"/bin/sleep", "600"});
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);

  EXPECT_EQ(sleeper.Wait(Clock::now() + 20ms), std::nullopt);
  EXPECT_GT(sleeper.pid(), 0);
  sleeper.Signal(SIGTERM);
  const std::optional<int> status = sleeper.Wait(Clock::now() + 60s);
  ASSERT_TRUE(status && WIFSIGNALED(*status));
  EXPECT_EQ(WTERMSIG(*status), SIGTERM);

  pid_t left = -1;
  {
    SpawnedProcess forgotten = Started({"/bin/sleep", "600"});
    left = forgotten.pid();
  }
  EXPECT_EQ(waitpid(left, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD) << "reaped, not left a zombie";
}

// What cannot start says why, in the system's words.
TEST(SpawnedProcess, StartFailureSaysWhy) {
  for (const auto& [program, stdinPath] :
       {std::pair<std::string, std::string>{"/nonexistent/program", "/dev/null"},
        {"/bin/true", "/nonexistent/input"}}) {
    const Result<SpawnedProcess, SpawnError> started =
        SpawnedProcess::Start(program, {program}, {}, stdinPath);
    ASSERT_FALSE(started) << program;
    EXPECT_EQ(started.failure().reason, "No such file or directory") << program;
  }
}

}  // namespace
