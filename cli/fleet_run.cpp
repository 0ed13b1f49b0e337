#include "cli/fleet_run.h"

#include <algorithm>
#include <set>
#include <vector>

#include "cli/console_host.h"
#include "cli/fleet_display.h"
#include "cli/fleet_summary.h"
#include "cli/fleet_supervisor.h"
#include "cli/fleet_targets.h"
#include "cli/interrupt_guard.h"
#include "link/port_link.h"
#include "spooler/queue_journal.h"
#include "util/printable_text.h"
#include "util/run_lock.h"

namespace {

// Why the line cannot run on several printers, or "".
std::string RefusedLine(const Command& command, const GlobalOptions& options) {
  // The download jobs only: a question or a look at many printers is the discover command's.
  // The wireless job goes over USB alone, and one USB port reaches one printer.
  if (command.name != "firmware" && command.name != "font") {
    return std::string(command.name) + " takes one printer" +
           (command.name == "wireless" ? ", on USB" : "") + "; several are for firmware and font";
  }
  if (options.port && PortKindOf(*options.port) != PortKind::Tcp) {
    return "--port " + *options.port +
           " names one printer; with several, each is named by --ip, --targets or "
           "--from-discover";
  }
  return "";
}

// One child a printer: a second on the same port would only be refused its lock.
std::vector<TargetRun> RunsOnce(std::vector<FleetTarget> targets, std::ostream& err) {
  std::vector<TargetRun> runs;
  std::set<std::string> named;
  for (FleetTarget& target : targets) {
    if (!named.insert(target.Name()).second) {
      err << "vantorn: " << target.Name() << " is named more than once; it runs once\n";
      continue;
    }
    runs.emplace_back().target = std::move(target);
  }
  return runs;
}

void ListRuns(const Command& command, const GlobalOptions& options,
              const std::vector<TargetRun>& runs, std::ostream& err) {
  err << "vantorn: " << command.name;
  for (const std::string& argument : options.arguments) err << ' ' << PrintableText(argument);
  err << " on " << runs.size() << " printers:\n";
  for (const TargetRun& run : runs) {
    err << "  " << run.target.Name();
    if (run.target.address) err << " (" << run.target.port << ")";
    err << '\n';
  }
  err << std::flush;
}

// The one question of the run, asked as a single run asks its own: --yes answers it, and without
// a terminal it is answered No. A dry run sends nothing and asks nothing.
bool GoAhead(const Command& command, const GlobalOptions& options, size_t printers,
             const FleetStreams& streams) {
  if (options.yes || options.dryRun) return true;
  ConsoleHost host(streams.err, streams.terminal, false);
  return host.MessageBox("Run " + std::string(command.name) + " on these " +
                             std::to_string(printers) + " printers?",
                         "vantorn", {MsgIcon::Question, MsgButtons::YesNo}, "") == MsgAnswer::Yes;
}

FleetDisplay::Mode DisplayMode(const GlobalOptions& options, const FleetStreams& streams) {
  if (options.progressJson) return FleetDisplay::Mode::Json;
  return streams.errIsTerminal ? FleetDisplay::Mode::Terminal : FleetDisplay::Mode::Lines;
}

void NoneStarted(std::vector<TargetRun>& runs) {
  for (TargetRun& run : runs) {
    run.outcome = ReportOutcome::Stopped;
    run.message = "not started: the question was answered No";
  }
}

// A child that died without its ordinary way out left its queues in a journal.
void GiveBackStranded(std::ostream& err) {
  for (const std::string& line :
       GiveBackStrandedQueues(StateDirectory(), DeviceVariablesFromEnvironment())) {
    err << "vantorn: " << line << '\n';
  }
}

// A dry run that checked every printer did what was asked of it.
bool AllCompleted(const std::vector<TargetRun>& runs) {
  return std::ranges::all_of(runs, [](const TargetRun& run) {
    return run.outcome == ReportOutcome::Done || run.outcome == ReportOutcome::DryRun;
  });
}

}  // namespace

bool IsFleetRun(const GlobalOptions& options) {
  return options.ips.size() > 1 || !options.targetsPath.empty() || !options.discoverPath.empty();
}

ExitStatus RunFleet(const Command& command, const ParsedCommandLine& parsed,
                    std::span<const std::string> arguments, const FleetStreams& streams,
                    std::string* usageError) {
  const GlobalOptions& options = parsed.options;
  std::vector<FleetTarget> targets;
  *usageError = RefusedLine(command, options);
  if (usageError->empty()) *usageError = GatherTargets(options, targets);
  if (!usageError->empty()) return ExitStatus::Usage;
  std::vector<TargetRun> runs = RunsOnce(std::move(targets), streams.err);
  ListRuns(command, options, runs, streams.err);

  // Ctrl-C from here on stops the run on its way out, with every child's queues given back.
  const InterruptGuard guard;
  if (GoAhead(command, options, runs.size(), streams)) {
    FleetDisplay display(streams.err, DisplayMode(options, streams), runs);
    SuperviseFleet(parsed, arguments, runs, display);
  } else {
    NoneStarted(runs);
  }
  GiveBackStranded(streams.err);

  const bool ok = AllCompleted(runs);
  if (options.json) {
    WriteJson(runs, ok, InterruptGuard::Caught() != 0, streams.out);
  } else {
    WriteSummary(command, runs, streams.out);
  }
  return ok ? ExitStatus::Success : ExitStatus::Failed;
}
