/*
 * Runs a child program and collects its output through pipes. The constructor starts it, ReadLine
 * hands out standard output while it runs, and Finish drains both streams before it waits for the
 * exit. When the start failed, process_ stays empty and these calls return at once.
 */
#include "testing/child_process.h"

#include <sys/wait.h>

namespace testing_support {

using Clock = SpawnedProcess::Clock;
using Stream = SpawnedProcess::Stream;

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& extraEnvironment,
                           const std::string& stdinPath) {
  // getenv takes the first entry of a name, so the extra entries go first.
  std::vector<std::string> environment(extraEnvironment);
  for (std::string& entry : CurrentEnvironment()) environment.push_back(std::move(entry));
  Result<SpawnedProcess, SpawnError> spawned =
      SpawnedProcess::Start(argv[0], argv, environment, stdinPath);
  if (spawned) process_.emplace(std::move(spawned.value()));
}

void ChildProcess::Signal(int signal) {
  if (process_) process_->Signal(signal);
}

std::string ChildProcess::ReadLine(std::chrono::milliseconds timeout) {
  if (!process_) return "";
  const auto deadline = Clock::now() + timeout;
  SpawnedProcess* const watched[] = {&*process_};
  for (;;) {
    // Tried before the deadline, so a line already buffered is returned even with a zero timeout.
    if (std::optional<std::string> line = process_->TakeLine(Stream::Out)) return *line;
    if (process_->Ended(Stream::Out) || Clock::now() >= deadline) {
      return process_->TakeAll(Stream::Out);
    }
    ReadOutputs(watched, deadline);
  }
}

int ChildProcess::Finish(std::chrono::milliseconds timeout) {
  if (!process_) return -1;
  const auto deadline = Clock::now() + timeout;
  // Both outputs are watched together, since a child blocked on a full pipe would never exit.
  SpawnedProcess* const watched[] = {&*process_};
  while (process_->OutputsOpen() && Clock::now() < deadline) ReadOutputs(watched, deadline);
  out_ += process_->TakeAll(Stream::Out);
  err_ += process_->TakeAll(Stream::Err);
  // An output still open here means the deadline passed; the text read so far stays in out_ and
  // err_.
  if (process_->OutputsOpen()) return -1;
  const std::optional<int> status = process_->Wait(deadline);
  // An exit with 3 gives 3; death by a signal gives -1.
  return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

}  // namespace testing_support
