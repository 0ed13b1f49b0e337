/*
 * Starts a child with posix_spawn, gathers its two outputs through pipes watched by poll, and
 * reaps it with waitpid. Start keeps the read ends, ReadOutputs fills the buffers and closes each
 * pipe at its end, and Wait clears the pid. A child blocks when a pipe is full, so its outputs
 * must be drained before a Wait without a limit. A pid or descriptor of -1 means nothing is held,
 * which lets Close run on an object that was moved from.
 */
#include "util/spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>

namespace {

// The char* array exec takes, pointing into words.
std::vector<char*> Pointers(std::vector<std::string>& words) {
  // words must outlive the result and stay unchanged meanwhile; the closing null marks the end of
  // the array.
  std::vector<char*> pointers;
  pointers.reserve(words.size() + 1);
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  return pointers;
}

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

int MillisecondsLeft(SpawnedProcess::Clock::time_point deadline) {
  if (deadline == SpawnedProcess::Clock::time_point::max()) return -1;
  // Rounded up, so that 0.3 ms left gives a wait of 1 ms and not a busy loop of zero waits; a
  // deadline already past gives 0, a poll that only looks.
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - SpawnedProcess::Clock::now());
  return static_cast<int>(std::clamp<int64_t>(left.count(), 0, INT32_MAX));
}

// Appends what one read gives; a pipe at its end (or broken) is closed.
void ReadInto(int& fd, std::string& into) {
  char buffer[4096];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n > 0) {
    into.append(buffer, static_cast<size_t>(n));
  } else if (n == 0 || errno != EINTR) {
    CloseFd(fd);
  }
}

}  // namespace

Result<SpawnedProcess, SpawnError> SpawnedProcess::Start(
    const std::string& program, const std::vector<std::string>& argv,
    const std::vector<std::string>& environment, const std::string& stdinPath) {
  int out[2];
  int err[2];
  if (pipe2(out, O_CLOEXEC) != 0) return Failure{SpawnError::kNotStarted, std::strerror(errno)};
  if (pipe2(err, O_CLOEXEC) != 0) {
    // close may change errno, so the reason is saved first.
    const int error = errno;
    close(out[0]);
    close(out[1]);
    return Failure{SpawnError::kNotStarted, std::strerror(error)};
  }
  std::vector<std::string> words(argv);
  std::vector<std::string> entries(environment);
  const std::vector<char*> args = Pointers(words);
  const std::vector<char*> envp = Pointers(entries);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, stdinPath.c_str(), O_RDWR, 0);
  // The copies dup2 makes are not close-on-exec, so the started program holds the pipes only as
  // its descriptors 1 and 2.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  SpawnedProcess child;
  const int failed =
      posix_spawn(&child.pid_, program.c_str(), &actions, &attributes, args.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // The child has its own copies; a write end left open here would keep the pipe from ever
  // reaching its end.
  close(out[1]);
  close(err[1]);
  if (failed != 0) {
    // posix_spawn leaves the pid unspecified when it fails; -1 keeps the destructor of child from
    // killing an unrelated process.
    child.pid_ = -1;
    close(out[0]);
    close(err[0]);
    return Failure{SpawnError::kNotStarted, std::strerror(failed)};
  }
  child.outPipe_ = out[0];
  child.errPipe_ = err[0];
  return child;
}

SpawnedProcess::SpawnedProcess(SpawnedProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      outPipe_(std::exchange(other.outPipe_, -1)),
      errPipe_(std::exchange(other.errPipe_, -1)),
      out_(std::move(other.out_)),
      err_(std::move(other.err_)) {}

SpawnedProcess& SpawnedProcess::operator=(SpawnedProcess&& other) noexcept {
  if (this != &other) {
    Close();
    pid_ = std::exchange(other.pid_, -1);
    outPipe_ = std::exchange(other.outPipe_, -1);
    errPipe_ = std::exchange(other.errPipe_, -1);
    out_ = std::move(other.out_);
    err_ = std::move(other.err_);
  }
  return *this;
}

SpawnedProcess::~SpawnedProcess() {
  Close();
}

void SpawnedProcess::Close() {
  // The test matters because kill with -1 would signal every process this user may signal. SIGKILL
  // cannot be ignored, so the Wait after it needs no deadline.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    Wait();
  }
  CloseFd(outPipe_);
  CloseFd(errPipe_);
}

void SpawnedProcess::Signal(int signal) const {
  if (pid_ > 0) kill(pid_, signal);
}

std::optional<int> SpawnedProcess::Wait(Clock::time_point deadline) {
  if (pid_ <= 0) return std::nullopt;
  const bool limited = deadline != Clock::time_point::max();
  // waitpid takes no time-out: a limited wait looks again, soon at first, then every 50 ms.
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    int status = 0;
    const pid_t ended = waitpid(pid_, &status, limited ? WNOHANG : 0);
    if (ended == pid_) {
      pid_ = -1;
      return status;
    }
    if (ended < 0 && errno != EINTR) {
      pid_ = -1;  // not a child of ours to wait for: nothing is left to reap
      return std::nullopt;
    }
    if (ended == 0) {
      const auto now = Clock::now();
      if (now >= deadline) return std::nullopt;
      // The pauses run 1, 2, 4, 8, 16, 32, then 50 ms, each cut to the time left before the
      // deadline.
      std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
      pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
  }
}

bool ReadOutputs(std::span<SpawnedProcess* const> processes,
                 SpawnedProcess::Clock::time_point deadline) {
  // Process i has its output at 2 * i and its error at 2 * i + 1, which the reading loop relies
  // on.
  std::vector<pollfd> fds;
  fds.reserve(2 * processes.size());
  for (const SpawnedProcess* process : processes) {
    // A closed pipe's -1 is passed over by poll.
    fds.push_back({process->outPipe_, POLLIN, 0});
    fds.push_back({process->errPipe_, POLLIN, 0});
  }
  if (poll(fds.data(), fds.size(), MillisecondsLeft(deadline)) <= 0) return false;
  for (size_t i = 0; i < processes.size(); ++i) {
    SpawnedProcess& process = *processes[i];
    // Any event counts, not only POLLIN: a hang-up without bytes must be read too, so that read
    // returns 0 and the pipe is closed.
    if (fds[2 * i].revents != 0) ReadInto(process.outPipe_, process.out_);
    if (fds[2 * i + 1].revents != 0) ReadInto(process.errPipe_, process.err_);
  }
  return true;
}

int ExitStatusOf(int waitStatus) {
  return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
}

std::vector<std::string> CurrentEnvironment() {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) entries.emplace_back(*entry);
  return entries;
}
