// Runs one of this build's programs as a user would, with its output captured.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "util/spawn.h"

namespace testing_support {

// A child still running is killed and reaped when its ChildProcess goes.
class ChildProcess {
 public:
  // Starts argv[0] with this process's environment plus extraEnvironment ("NAME=value", taking
  // precedence), standard input from stdinPath (a pseudo-terminal's slave for a test that answers
  // a question), standard output and error into pipes.
  explicit ChildProcess(const std::vector<std::string>& argv,
                        const std::vector<std::string>& extraEnvironment = {},
                        const std::string& stdinPath = "/dev/null");

  bool started() const { return pid() > 0; }
  pid_t pid() const { return process_ ? process_->pid() : -1; }
  void Signal(int signal);

  // One line of standard output (with its newline), or what came before the timeout.
  std::string ReadLine(std::chrono::milliseconds timeout);
  // Reads both outputs to their end, then waits for the exit. Returns the exit status, or -1 when
  // the child did not exit normally within the timeout.
  int Finish(std::chrono::milliseconds timeout);

  const std::string& out() const { return out_; }  // what Finish read from standard output
  const std::string& err() const { return err_; }  // ... and from standard error

 private:
  std::optional<SpawnedProcess> process_;  // none when it could not start
  std::string out_;
  std::string err_;
};

}  // namespace testing_support
