// Whole-process runs of this build's programs, as a technician starts them: timed, with their
// processor time and peak resident size.
//
// Linux carries a process's resident size from before exec into its ru_maxrss, and a child
// forked from a benchmark starts with its pages, which grow with every frame the simulated
// printer keeps. So a memory figure comes from a child forked by a freshly exec'd copy of the
// benchmark (PeakResidentKib), whose own few pages stay under the command's: every benchmark
// that uses it answers --peak-of in its main with PeakOf.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"

namespace bench {

struct ChildRun {
  int status = -1;  // the exit code, or -1 when it did not exit normally
  double seconds = 0;
  double cpuSeconds = 0;  // user and system time
  long maxRssKib = 0;
};

// Runs argv with standard input and error on /dev/null and standard output on outFd (or
// /dev/null), timed from before the fork until it has been reaped.
inline ChildRun Run(const std::vector<std::string>& argv, int outFd = -1) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (devNull < 0) Fail("cannot open /dev/null");
  ChildRun run;
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec: the simulated printer's threads run.
    dup2(devNull, STDIN_FILENO);
    dup2(outFd >= 0 ? outFd : devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    execv(args[0], args.data());
    _exit(127);
  }
  if (pid < 0) Fail("fork failed");
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) Fail("wait4 failed");
  run.seconds = Seconds(Clock::now() - start);
  close(devNull);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.maxRssKib = usage.ru_maxrss;
  run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return run;
}

// The --peak-of mode: runs the rest of the command line, prints its ru_maxrss in KiB and exits
// with its exit code.
inline int PeakOf(int argc, char** argv) {
  const ChildRun run = Run(std::vector<std::string>(argv + 2, argv + argc));
  std::printf("%ld\n", run.maxRssKib);
  return run.status < 0 ? 255 : run.status;
}

// The command's peak resident size, through a fresh copy of this program; -1 on failure.
inline long PeakResidentKib(const std::vector<std::string>& command) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) Fail("pipe failed");
  std::vector<std::string> argv{std::filesystem::read_symlink("/proc/self/exe"), "--peak-of"};
  argv.insert(argv.end(), command.begin(), command.end());
  const ChildRun run = Run(argv, out[1]);
  close(out[1]);
  char text[32] = {};
  const ssize_t n = read(out[0], text, sizeof text - 1);
  close(out[0]);
  return run.status == 0 && n > 0 ? std::atol(text) : -1;
}

}  // namespace bench
