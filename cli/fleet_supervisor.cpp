#include "cli/fleet_supervisor.h"

#include <chrono>
#include <optional>
#include <utility>

#include "cli/fleet_child_args.h"
#include "cli/fleet_child_end.h"
#include "cli/interrupt_guard.h"
#include "cli/own_program.h"
#include "util/spawn.h"
#include "util/text.h"

namespace {

using Stream = SpawnedProcess::Stream;

// A child running one target.
struct Child {
  size_t index = 0;  // into the runs
  SpawnedProcess process;
  bool signalled = false;
};

class FleetSupervisor {
 public:
  FleetSupervisor(const ParsedCommandLine& parsed, std::span<const std::string> arguments,
                  std::vector<TargetRun>& runs, FleetDisplay& display)
      : parsed_(parsed), arguments_(arguments), runs_(runs), display_(display) {}

  void Run() {
    const auto parallel = static_cast<size_t>(parsed_.options.parallel);
    while (next_ < runs_.size() || !children_.empty()) {
      // An interrupt that comes while a child starts waits until the child is known, so that it
      // is passed on to it: no child started at that moment runs on unstopped.
      InterruptGuard::Held([&] {
        while (InterruptGuard::Caught() == 0 && next_ < runs_.size() &&
               children_.size() < parallel) {
          Start(next_++);
        }
      });
      if (InterruptGuard::Caught() != 0) StopStarting();
      if (children_.empty()) continue;
      ReadChildren();
      std::vector<const TargetRun*> running;
      for (const Child& child : children_) running.push_back(&runs_[child.index]);
      display_.Draw(running);
    }
    display_.Erase();
  }

 private:
  // Starts the child with standard input on the null device (only the parent asks), its outputs
  // into pipes, and no signal blocked (the parent holds the interrupts back while it starts
  // children).
  void Start(size_t index) {
    TargetRun& run = runs_[index];
    // The same program as this one, whatever path it was started by.
    Result<SpawnedProcess, SpawnError> spawned =
        SpawnedProcess::Start(OwnProgramPath(), ChildArguments(parsed_, arguments_, run.target),
                              CurrentEnvironment(), kNullDevice);
    if (!spawned) {
      run.message = "cannot start vantorn: " + spawned.failure().reason;
      Finish(run, ReportOutcome::Failed);
      return;
    }
    children_.push_back({index, std::move(spawned.value())});
    run.stage = "checking";
    display_.StageChanged(run);
  }

  // Starts no more targets; the children under way are told (a terminal's Ctrl-C reached them
  // already; a signal to this process alone did not) and finish as a single run does.
  void StopStarting() {
    if (InterruptGuard::Count() > interruptsNoted_) {
      const bool again = interruptsNoted_ > 0;
      interruptsNoted_ = InterruptGuard::Count();
      display_.Message(
          again ? "vantorn: interrupted again: still waiting for the " +
                      std::to_string(children_.size()) +
                      " printers under way to finish their transfers (a cut-off image leaves a "
                      "printer unusable), then their ports are closed and any moved print queues "
                      "given back"
                : std::string("vantorn: interrupted: no more printers are started; the transfers "
                              "under way are finished first, then their ports closed and any "
                              "moved print queues given back"));
    }
    for (Child& child : children_) {
      if (!child.signalled) child.process.Signal(InterruptGuard::Caught());
      child.signalled = true;
    }
    while (next_ < runs_.size()) {
      TargetRun& run = runs_[next_++];
      run.message = "not started: interrupted";
      Finish(run, ReportOutcome::Stopped);
    }
  }

  // Reads what the children wrote, for at most the pace of redraws and of noticing an interrupt,
  // and takes the end of each whose outputs have closed.
  void ReadChildren() {
    std::vector<SpawnedProcess*> processes;
    for (Child& child : children_) processes.push_back(&child.process);
    constexpr std::chrono::milliseconds kPace{100};
    // Cut short by a signal: the loop looks again.
    if (!ReadOutputs(processes, SpawnedProcess::Clock::now() + kPace)) return;
    for (Child& child : children_) {
      while (std::optional<std::string> line = child.process.TakeLine(Stream::Err)) {
        if (line->ends_with('\n')) line->pop_back();
        ErrLine(runs_[child.index], *line);
      }
    }
    for (auto it = children_.begin(); it != children_.end();) {
      if (!it->process.OutputsOpen()) {
        Reap(*it);
        it = children_.erase(it);
      } else {
        ++it;
      }
    }
  }

  void ErrLine(TargetRun& run, const std::string& line) {
    if (std::optional<ProgressStep> step = ParseProgressJsonLine(line)) {
      run.progress = std::move(step);
      display_.JsonStep(line);
      display_.Changed();
      if (run.stage != run.progress->stage) {
        run.stage = run.progress->stage;
        display_.StageChanged(run);
      }
      return;
    }
    // A usage error's last line only points at the help; the line before it says what is wrong.
    if (!Trim(line).empty() && !line.starts_with("Try 'vantorn --help'"))
      run.lastLine = std::string(Trim(line));
    display_.Message(run.target.Name() + ": " + line);
  }

  void Reap(Child& child) {
    TargetRun& run = runs_[child.index];
    const std::optional<int> status = child.process.Wait();
    // A terminal's Ctrl-C reaches the child before this process may have passed it on.
    const bool interrupted = child.signalled || InterruptGuard::Caught() != 0;
    Finish(run, TakeChildEnd(run, child.process.TakeAll(Stream::Out), status, interrupted));
  }

  void Finish(TargetRun& run, ReportOutcome outcome) {
    run.outcome = outcome;
    run.stage = ReportOutcomeName(outcome);
    display_.StageChanged(run);
  }

  const ParsedCommandLine& parsed_;
  std::span<const std::string> arguments_;
  std::vector<TargetRun>& runs_;
  FleetDisplay& display_;
  std::vector<Child> children_;
  size_t next_ = 0;
  int interruptsNoted_ = 0;
};

}  // namespace

void SuperviseFleet(const ParsedCommandLine& parsed, std::span<const std::string> arguments,
                    std::vector<TargetRun>& runs, FleetDisplay& display) {
  FleetSupervisor(parsed, arguments, runs, display).Run();
}
