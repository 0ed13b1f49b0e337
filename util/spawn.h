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

// Why a child did not start: the system refused to make it (the reason says why).
enum class SpawnError { kNotStarted };

class SpawnedProcess {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Stream { Out, Err };

  // Starts program with argv (argv[0] included) and environment ("NAME=value" entries, the whole
  // environment of the child), standard input from stdinPath and no signal blocked, whatever the
  // caller blocks while it starts children. A failure's reason is the system's. On Windows the
  // child gets argv as one command line, quoted as the C runtime splits it again ("NUL" is the
  // stdinPath that gives no input), in a process group of its own, so that a console's Ctrl-C
  // reaches only its owner, who hands it on with Signal.
  static Result<SpawnedProcess, SpawnError> Start(const std::string& program,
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
  // On Windows, which has no signals, any signal is a Ctrl-Break to the child's process group,
  // which a console program takes as it takes a Ctrl-C; a child that shares no console with this
  // process cannot be told, and runs to its end.
  void Signal(int signal) const;

  // Whether a pipe has still to reach its end.
  bool OutputsOpen() const { return outPipe_ != kNoPipe || errPipe_ != kNoPipe; }
  bool Ended(Stream stream) const {
    return (stream == Stream::Out ? outPipe_ : errPipe_) == kNoPipe;
  }
  // The next line read from stream, with its newline; once the stream has ended, what is left as
  // its last line without one. nullopt while no whole line has come (or nothing is left).
  std::optional<std::string> TakeLine(Stream stream);
  // Everything read from stream and not yet taken.
  std::string TakeAll(Stream stream);

  // Waits for the child to end, at most until deadline (by default without a limit), and reaps
  // it. Its wait status as waitpid gives it (on Windows its exit code), or nullopt when it still
  // runs at the deadline (or was reaped already). ExitStatusOf reads either.
  std::optional<int> Wait(Clock::time_point deadline = Clock::time_point::max());

 private:
  SpawnedProcess() = default;
  void Close();

  friend bool ReadOutputs(std::span<SpawnedProcess* const> processes,
                          SpawnedProcess::Clock::time_point deadline);

#ifdef _WIN32
  using Pipe = void*;  // a HANDLE
  static constexpr Pipe kNoPipe = nullptr;
  void* process_ = nullptr;  // the child's HANDLE until it is reaped
#else
  using Pipe = int;
  static constexpr Pipe kNoPipe = -1;
#endif
  pid_t pid_ = -1;
  Pipe outPipe_ = kNoPipe;  // the read ends, not inherited by children; kNoPipe once at their end
  Pipe errPipe_ = kNoPipe;
  std::string out_;  // read and not yet taken
  std::string err_;
};

// Waits until a pipe of one of processes has bytes or reaches its end, at most until deadline,
// then reads once from each such pipe into its process. Several children are watched in one wait.
// false when a signal cut the wait short (the caller looks at why, then waits again) or the
// deadline passed with nothing to read.
bool ReadOutputs(std::span<SpawnedProcess* const> processes,
                 SpawnedProcess::Clock::time_point deadline);

// The exit status in a wait status that Wait gave, or -1 when the child was ended by a signal. On
// Windows every end has a code, and the status is that code.
int ExitStatusOf(int waitStatus);

// This process's environment, as SpawnedProcess::Start takes it.
std::vector<std::string> CurrentEnvironment();
