// Runs one of this build's programs as a user would, with its output captured.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace testing_support {

class ChildProcess {
 public:
  // Starts argv[0] with this process's environment plus extraEnvironment ("NAME=value", taking
  // precedence), standard input from stdinPath (a pseudo-terminal's slave for a test that answers
  // a question), standard output and error into pipes.
  explicit ChildProcess(const std::vector<std::string>& argv,
                        const std::vector<std::string>& extraEnvironment = {},
                        const std::string& stdinPath = "/dev/null");
  ~ChildProcess();  // a child still running is killed and reaped
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  void Signal(int signal);

  // One line of standard output (with its newline), or what came before the timeout.
  std::string ReadLine(std::chrono::milliseconds timeout);
  // Reads both outputs to their end, then waits for the exit. Returns the exit status, or -1 when
  // the child did not exit normally within the timeout.
  int Finish(std::chrono::milliseconds timeout);

  const std::string& out() const { return out_; }  // what Finish read from standard output
  const std::string& err() const { return err_; }  // ... and from standard error

 private:
  pid_t pid_ = -1;
  int outFd_ = -1;
  int errFd_ = -1;
  std::string out_;
  std::string err_;
};

}  // namespace testing_support
