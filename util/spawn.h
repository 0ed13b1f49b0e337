// Starting a program with its standard output and error read through pipes, and watching it to
// its end: the one home of spawning, reading, waiting, signalling and reaping children.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "util/result.h"

class SpawnedProcess {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Stream { Out, Err };

  // Starts program with argv (argv[0] included) and environment ("NAME=value" entries, the whole
  // environment of the child), standard input from stdinPath and no signal blocked, whatever the
  // caller blocks while it starts children. A failure's reason is the system's.
  static Result<SpawnedProcess> Start(const std::string& program,
                                      const std::vector<std::string>& argv,
                                      const std::vector<std::string>& environment,
                                      const std::string& stdinPath);

  SpawnedProcess(SpawnedProcess&& other) noexcept;
  SpawnedProcess& operator=(SpawnedProcess&& other) noexcept;
  SpawnedProcess(const SpawnedProcess&) = delete;
  SpawnedProcess& operator=(const SpawnedProcess&) = delete;
  // A child still running is killed and reaped: nothing outlives its owner.
  ~SpawnedProcess();

  pid_t pid() const { return pid_; }  // -1 once reaped
  // Nothing once the child is reaped, so that a signal never reaches a process that took its pid.
  void Signal(int signal) const;

  // Whether a pipe has still to reach its end.
  bool OutputsOpen() const { return outFd_ >= 0 || errFd_ >= 0; }
  bool Ended(Stream stream) const { return (stream == Stream::Out ? outFd_ : errFd_) < 0; }
  // The next line read from stream, with its newline; once the stream has ended, what is left as
  // its last line without one. nullopt while no whole line has come (or nothing is left).
  std::optional<std::string> TakeLine(Stream stream);
  // Everything read from stream and not yet taken.
  std::string TakeAll(Stream stream);

  // Waits for the child to end, at most until deadline (by default without a limit), and reaps
  // it. Its wait status as waitpid gives it, or nullopt when it still runs at the deadline (or
  // was reaped already).
  std::optional<int> Wait(Clock::time_point deadline = Clock::time_point::max());

 private:
  SpawnedProcess() = default;
  void Close();

  friend bool ReadOutputs(std::span<SpawnedProcess* const> processes,
                          SpawnedProcess::Clock::time_point deadline);

  pid_t pid_ = -1;
  int outFd_ = -1;  // the read ends, close-on-exec; -1 once at their end
  int errFd_ = -1;
  std::string out_;  // read and not yet taken
  std::string err_;
};

// Waits until a pipe of one of processes has bytes or reaches its end, at most until deadline,
// then reads once from each such pipe into its process. Several children are watched in one wait.
// false when a signal cut the wait short (the caller looks at why, then waits again) or the
// deadline passed with nothing to read.
bool ReadOutputs(std::span<SpawnedProcess* const> processes,
                 SpawnedProcess::Clock::time_point deadline);

// This process's environment, as SpawnedProcess::Start takes it.
std::vector<std::string> CurrentEnvironment();
