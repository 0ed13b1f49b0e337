#include "testing/child_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "util/spawn.h"

namespace testing_support {

namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& extraEnvironment,
                           const std::string& stdinPath) {
  // getenv takes the first entry of a name, so the extra entries go first.
  std::vector<std::string> environment(extraEnvironment);
  for (std::string& entry : CurrentEnvironment()) environment.push_back(std::move(entry));
  const Result<SpawnedProcess> spawned = SpawnWithPipes(argv[0], argv, environment, stdinPath);
  if (!spawned) return;
  pid_ = spawned.value().pid;
  outFd_ = spawned.value().outFd;
  errFd_ = spawned.value().errFd;
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  CloseFd(outFd_);
  CloseFd(errFd_);
}

void ChildProcess::Signal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

std::string ChildProcess::ReadLine(std::chrono::milliseconds timeout) {
  std::string line;
  const auto deadline = Clock::now() + timeout;
  while (outFd_ >= 0 && (line.empty() || line.back() != '\n')) {
    pollfd p{outFd_, POLLIN, 0};
    if (poll(&p, 1, MillisecondsLeft(deadline)) <= 0) break;
    char c;
    // A byte at a time, so that nothing after the line is taken from the pipe.
    if (read(outFd_, &c, 1) != 1) break;
    line += c;
  }
  return line;
}

int ChildProcess::Finish(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (outFd_ >= 0 || errFd_ >= 0) {
    pollfd p[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
    if (poll(p, 2, MillisecondsLeft(deadline)) <= 0) return -1;
    for (int i = 0; i < 2; ++i) {
      if (p[i].revents == 0) continue;
      int& fd = i == 0 ? outFd_ : errFd_;
      char buffer[4096];
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) {
        CloseFd(fd);
      } else {
        (i == 0 ? out_ : err_).append(buffer, static_cast<size_t>(n));
      }
    }
  }
  int status = 0;
  if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1;
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testing_support
