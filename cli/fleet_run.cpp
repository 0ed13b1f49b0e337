#include "cli/fleet_run.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <map>
#include <set>

#include "cli/confirm.h"
#include "cli/console_host.h"
#include "cli/interrupt_guard.h"
#include "cli/json.h"
#include "cli/progress_json.h"
#include "cli/text_table.h"
#include "link/port_config.h"
#include "link/port_link.h"
#include "spooler/queue_journal.h"
#include "ui/progress_text.h"
#include "util/printable_text.h"
#include "util/private_files.h"
#include "util/run_lock.h"
#include "util/spawn.h"
#include "util/text.h"

namespace {

using Clock = std::chrono::steady_clock;

// What the parent knows of one target, from its start to its outcome.
struct TargetRun {
  FleetTarget target;
  std::string stage = "waiting";         // waiting, checking, sending, then the outcome's name
  std::optional<ReportOutcome> outcome;  // none while it waits or runs
  std::optional<ProgressStep> progress;
  std::string message;  // the last message the child showed, or why it could not run
  std::string details;
  int exitStatus = -1;
  std::optional<JsonValue> report;  // the child's --json report
  std::string lastLine;             // the child's last plain line on standard error
};

// The options the parent answers for itself; each child gets its own port, address, --yes,
// --json, --progress json and trace file instead. Everything else goes to every child unchanged.
constexpr std::array<std::string_view, 9> kParentOptions{
    "--port", "--ip",  "--targets",  "--from-discover", "--parallel",
    "--json", "--yes", "--progress", "--trace"};

// A list of printers a person keeps is a few hundred lines at most; anything longer, a device or a
// FIFO is not one.
constexpr size_t kTargetsLimit = 64 * 1024;
// What `discover --json` writes for the largest networks it scans (a /16 is 65,536 addresses, a
// row some 200 bytes), with room to spare.
constexpr size_t kDiscoverListLimit = 32 * 1024 * 1024;
// How much of a line that names no printer is quoted back: enough to find it in the file.
constexpr size_t kQuotedLineLimit = 80;

// A target named as a --targets line or a discover list's "port" names it.
std::optional<FleetTarget> TargetNamed(std::string_view word) {
  if (const std::optional<PrinterAddress> address = ParsePrinterAddress(word)) {
    return FleetTarget{"TCP/IP", address->address, address->port};
  }
  const std::optional<std::string_view> port = PortItemNamed(word);
  if (!port || PortKindOf(*port) == PortKind::Tcp) return std::nullopt;
  return FleetTarget{std::string(*port), std::nullopt};
}

std::string GatherTargets(const GlobalOptions& options, std::vector<FleetTarget>& targets) {
  for (const PrinterAddress& address : options.ips) {
    targets.push_back({"TCP/IP", address.address, address.port});
  }
  if (!options.targetsPath.empty()) {
    const Result<std::string, FileError> lines = ReadSmallFile(options.targetsPath, kTargetsLimit);
    if (!lines) return "--targets: " + lines.failure().reason;
    std::string error = TargetsFromLines(lines.value(), options.targetsPath, targets);
    if (!error.empty()) return error;
  }
  if (!options.discoverPath.empty()) {
    const Result<std::string, FileError> list =
        ReadSmallFile(options.discoverPath, kDiscoverListLimit);
    if (!list) return "--from-discover: " + list.failure().reason;
    std::string error = TargetsFromDiscoverList(list.value(), options.discoverPath, targets);
    if (!error.empty()) return error;
  }
  if (targets.empty()) return "no printer to run on: the lists name none";
  return "";
}

std::vector<std::string> ChildArguments(const ParsedCommandLine& parsed,
                                        std::span<const std::string> arguments,
                                        const FleetTarget& target) {
  std::vector<std::string> args{"vantorn", "--port", target.port};
  if (target.address) {
    args.emplace_back("--ip");
    args.push_back(target.Name());
  }
  args.insert(args.end(), {"--yes", "--json", "--progress", "json"});
  // One trace file a printer: children writing one file would mix their bytes.
  if (!parsed.options.tracePath.empty()) {
    args.emplace_back("--trace");
    args.push_back(parsed.options.tracePath + "." + target.Name());
  }
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (std::ranges::find(kParentOptions, parsed.wordOptions[i]) == kParentOptions.end()) {
      args.push_back(arguments[i]);
    }
  }
  return args;
}

// The outcome of a child that has ended: the one its report names, which a single run decides.
// A child that wrote no report (it died, or could not start) failed, or was stopped when the run
// was interrupted.
ReportOutcome OutcomeOf(const TargetRun& run, bool interrupted) {
  const JsonValue* word = run.report ? run.report->Find("outcome") : nullptr;
  if (word != nullptr && word->AsString() != nullptr) {
    const std::optional<ReportOutcome> outcome = ReportOutcomeNamed(*word->AsString());
    if (outcome && *outcome != ReportOutcome::Usage) return *outcome;
  }
  if (run.exitStatus == 0) return ReportOutcome::Done;
  return interrupted ? ReportOutcome::Stopped : ReportOutcome::Failed;
}

const JsonValue* StringMember(const JsonValue* object, std::string_view name) {
  const JsonValue* member = object != nullptr ? object->Find(name) : nullptr;
  return member != nullptr && member->AsString() != nullptr ? member : nullptr;
}

// The row's message: the child's last message with its details; after --confirm what the wait
// found instead, since the completion message before it is no longer the news.
void TakeLastMessage(TargetRun& run, int waitStatus) {
  const JsonValue* messages = run.report ? run.report->Find("messages") : nullptr;
  if (messages != nullptr && messages->AsArray() != nullptr && !messages->AsArray()->empty()) {
    const JsonValue& last = messages->AsArray()->back();
    if (const JsonValue* text = StringMember(&last, "text"))
      run.message = OneLine(*text->AsString());
    if (const JsonValue* details = StringMember(&last, "details")) {
      run.details = *details->AsString();
    }
  } else if (WIFSIGNALED(waitStatus)) {
    run.message = "ended by signal " + std::to_string(WTERMSIG(waitStatus));
  } else {
    // The child's own line, not the parent's: its "vantorn: " is no part of the message.
    constexpr std::string_view kPrefix = "vantorn: ";
    run.message =
        run.lastLine.starts_with(kPrefix) ? run.lastLine.substr(kPrefix.size()) : run.lastLine;
  }
  const JsonValue* confirm = run.report ? run.report->Find("confirm") : nullptr;
  if (const JsonValue* problem = StringMember(confirm, "problem")) {
    run.details = run.message.empty() ? std::string() : "after \"" + run.message + "\"";
    run.message = *problem->AsString();
  } else if (const JsonValue* after = StringMember(confirm, "token_after")) {
    const JsonValue* before = StringMember(confirm, "token_before");
    const JsonValue* waited = confirm->Find("waited_ms");
    run.message = ConfirmedLine(
        before != nullptr ? *before->AsString() : std::string(), *after->AsString(),
        std::chrono::milliseconds(waited != nullptr ? waited->AsInt().value_or(0) : 0));
  }
}

// The lines on standard error: on a terminal one line per running target redrawn in place below
// the messages; otherwise a line per stage change; with --progress json the children's JSON lines
// and a JSON line per stage change.
class FleetDisplay {
 public:
  enum class Mode { Terminal, Lines, Json };

  FleetDisplay(std::ostream& err, Mode mode, size_t nameWidth)
      : err_(err), mode_(mode), nameWidth_(nameWidth) {}

  // A line of a child's own, or of the parent's, above the progress lines.
  void Message(const std::string& line) {
    Erase();
    err_ << line << '\n' << std::flush;
  }

  void JsonStep(const std::string& line) {
    if (mode_ == Mode::Json) err_ << line << '\n' << std::flush;
  }

  void StageChanged(const TargetRun& run) {
    if (mode_ == Mode::Lines) {
      std::string line = "vantorn: " + run.target.Name() + ": " + run.stage;
      if (run.outcome && *run.outcome != ReportOutcome::Done && !run.message.empty()) {
        line += ": " + run.message;
      }
      err_ << line << '\n' << std::flush;
    } else if (mode_ == Mode::Json) {
      const ProgressStep step = run.progress.value_or(ProgressStep{});
      JsonStep(ProgressJsonLine(
          {run.target.Name(), run.stage, step.done, step.total, step.rate, step.waitingSeconds}));
    }
    dirty_ = true;
  }

  // A progress step to show at the next redraw.
  void Changed() { dirty_ = true; }

  void Draw(const std::vector<const TargetRun*>& running) {
    if (mode_ != Mode::Terminal || !dirty_) return;
    // Lines taken off by a message come back at once; progress alone is redrawn at a pace a slow
    // terminal keeps up with.
    constexpr std::chrono::milliseconds kRedrawInterval{100};
    const auto now = Clock::now();
    if (lines_ > 0 && now - drawn_ < kRedrawInterval) return;
    Erase();
    for (const TargetRun* run : running) err_ << Row(*run) << '\n';
    err_ << std::flush;
    lines_ = running.size();
    drawn_ = now;
    dirty_ = false;
  }

  void Erase() {
    if (lines_ > 0) err_ << "\x1b[" << lines_ << "F\x1b[J";
    lines_ = 0;
    dirty_ = true;
  }

 private:
  std::string Row(const TargetRun& run) const {
    std::string name = run.target.Name();
    name.resize(std::max(nameWidth_, name.size()), ' ');
    std::string stage = run.stage;
    stage.resize(std::max<size_t>(8, stage.size()), ' ');
    std::string row = name + "  " + stage;
    if (run.progress) {
      const ProgressStep& step = *run.progress;
      // The child measured its rate from the transfer's start; the time that rate gives for the
      // bytes done lets the one formatter print it with the time left.
      const auto elapsed = std::chrono::milliseconds(
          step.rate && *step.rate > 0 ? step.done * 1000 / *step.rate : 0);
      row += ProgressLine(step.done, step.total, elapsed);
      if (step.waitingSeconds) row += "  " + BusyText(std::chrono::seconds(*step.waitingSeconds));
    }
    return row;
  }

  std::ostream& err_;
  Mode mode_;
  size_t nameWidth_;
  size_t lines_ = 0;
  bool dirty_ = true;
  Clock::time_point drawn_{};
};

// A child running one target, its outputs read as they come.
struct Child {
  size_t index = 0;  // into the runs
  pid_t pid = -1;
  int outFd = -1;
  int errFd = -1;
  std::string out;
  std::string errPending;  // the part of a line not yet ended
  bool signalled = false;
};

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Starts the child with standard input on /dev/null (only the parent asks), its outputs into
// pipes, and no signal blocked (the parent blocks the interrupts while it starts children).
std::optional<Child> Spawn(const std::vector<std::string>& argv, std::string* error) {
  // The same program as this one, whatever path it was started by.
  const Result<SpawnedProcess> spawned =
      SpawnWithPipes("/proc/self/exe", argv, CurrentEnvironment(), "/dev/null");
  if (!spawned) {
    *error = spawned.failure().reason;
    return std::nullopt;
  }
  Child child;
  child.pid = spawned.value().pid;
  child.outFd = spawned.value().outFd;
  child.errFd = spawned.value().errFd;
  return child;
}

class FleetRunner {
 public:
  FleetRunner(const ParsedCommandLine& parsed, std::span<const std::string> arguments,
              std::vector<TargetRun>& runs, FleetDisplay& display)
      : parsed_(parsed), arguments_(arguments), runs_(runs), display_(display) {}

  // Runs every target, at most parallel at once, until all have an outcome.
  void Run() {
    sigset_t interrupts;
    sigemptyset(&interrupts);
    sigaddset(&interrupts, SIGINT);
    sigaddset(&interrupts, SIGTERM);
    const auto parallel = static_cast<size_t>(parsed_.options.parallel);
    while (next_ < runs_.size() || !children_.empty()) {
      // An interrupt that comes while a child starts waits until the child is known, so that it
      // is passed on to it: no child started at that moment runs on unstopped.
      sigset_t previous;
      sigprocmask(SIG_BLOCK, &interrupts, &previous);
      while (InterruptGuard::Caught() == 0 && next_ < runs_.size() && children_.size() < parallel) {
        Start(next_++);
      }
      sigprocmask(SIG_SETMASK, &previous, nullptr);
      if (InterruptGuard::Caught() != 0) StopStarting();
      if (children_.empty()) continue;
      Poll();
      std::vector<const TargetRun*> running;
      for (const Child& child : children_) running.push_back(&runs_[child.index]);
      display_.Draw(running);
    }
    display_.Erase();
  }

 private:
  void Start(size_t index) {
    TargetRun& run = runs_[index];
    std::string error;
    std::optional<Child> child = Spawn(ChildArguments(parsed_, arguments_, run.target), &error);
    if (!child) {
      run.message = "cannot start vantorn: " + error;
      Finish(run, ReportOutcome::Failed);
      return;
    }
    child->index = index;
    children_.push_back(std::move(*child));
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
      if (!child.signalled) kill(child.pid, InterruptGuard::Caught());
      child.signalled = true;
    }
    while (next_ < runs_.size()) {
      TargetRun& run = runs_[next_++];
      run.message = "not started: interrupted";
      Finish(run, ReportOutcome::Stopped);
    }
  }

  void Poll() {
    std::vector<pollfd> fds;
    for (const Child& child : children_) {
      fds.push_back({child.outFd, POLLIN, 0});
      fds.push_back({child.errFd, POLLIN, 0});
    }
    constexpr int kPollMs = 100;  // the pace of redraws and of noticing an interrupt
    if (poll(fds.data(), fds.size(), kPollMs) < 0) return;  // EINTR: the loop looks again
    for (size_t i = 0; i < children_.size(); ++i) {
      Child& child = children_[i];
      if (fds[2 * i].revents != 0) ReadOut(child);
      if (fds[2 * i + 1].revents != 0) ReadErr(child);
    }
    for (auto it = children_.begin(); it != children_.end();) {
      if (it->outFd < 0 && it->errFd < 0) {
        Reap(*it);
        it = children_.erase(it);
      } else {
        ++it;
      }
    }
  }

  static void ReadOut(Child& child) {
    char buffer[4096];
    const ssize_t n = read(child.outFd, buffer, sizeof buffer);
    if (n > 0) {
      child.out.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      CloseFd(child.outFd);
    }
  }

  void ReadErr(Child& child) {
    char buffer[4096];
    const ssize_t n = read(child.errFd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) return;
    if (n <= 0) {
      if (!child.errPending.empty()) ErrLine(child, std::exchange(child.errPending, {}));
      CloseFd(child.errFd);
      return;
    }
    child.errPending.append(buffer, static_cast<size_t>(n));
    for (size_t end; (end = child.errPending.find('\n')) != std::string::npos;) {
      std::string line = child.errPending.substr(0, end);
      child.errPending.erase(0, end + 1);
      ErrLine(child, line);
    }
  }

  void ErrLine(Child& child, const std::string& line) {
    TargetRun& run = runs_[child.index];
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
    int status = 0;
    while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // With --json the report is all a child writes to standard output.
    const size_t start = child.out.find('{');
    if (start != std::string::npos) run.report = JsonValue::Parse(child.out.substr(start));
    TakeLastMessage(run, status);
    // A terminal's Ctrl-C reaches the child before this process may have passed it on.
    Finish(run, OutcomeOf(run, child.signalled || InterruptGuard::Caught() != 0));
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

std::string SummaryMessage(const TargetRun& run) {
  if (run.details.empty()) return run.message;
  return run.message + " (" + run.details + ")";
}

// The font a printer got, from its child's report: "3 FONT_KOREAN", "scrambled" added when it went
// so; "-" when the printer named no family the tool has a font for.
std::string FontSent(const TargetRun& run) {
  const JsonValue* font = run.report ? run.report->Find("font") : nullptr;
  const JsonValue* images = font != nullptr ? font->Find("images") : nullptr;
  if (images == nullptr || images->AsArray() == nullptr) return "-";
  const JsonValue* family = font->Find("family");
  std::string text = std::to_string(family != nullptr ? family->AsInt().value_or(0) : 0);
  for (size_t i = 0; i < images->AsArray()->size(); ++i) {
    const std::string* name = (*images->AsArray())[i].AsString();
    text += (i == 0 ? " " : "+") + (name != nullptr ? *name : std::string("?"));
  }
  const JsonValue* scrambled = font->Find("scrambled");
  if (scrambled != nullptr && scrambled->AsBool() != nullptr && *scrambled->AsBool()) {
    text += " scrambled";
  }
  return text;
}

// The word of the RESULT column: the report's, read as words.
std::string ResultText(ReportOutcome outcome) {
  std::string text = ReportOutcomeName(outcome);
  std::ranges::replace(text, '_', ' ');
  return text;
}

void WriteSummary(const Command& command, const std::vector<TargetRun>& runs, std::ostream& out) {
  const bool font = command.name == "font";
  std::vector<std::string> header{"TARGET", "PORT", "RESULT"};
  if (font) header.emplace_back("FONT");
  header.emplace_back("MESSAGE");
  std::vector<std::vector<std::string>> rows{header};
  std::map<ReportOutcome, int> counts;
  for (const TargetRun& run : runs) {
    const ReportOutcome outcome = run.outcome.value_or(ReportOutcome::Stopped);
    ++counts[outcome];
    std::vector<std::string> row{run.target.Name(), run.target.port, ResultText(outcome)};
    if (font) row.push_back(FontSent(run));
    row.push_back(SummaryMessage(run));
    rows.push_back(std::move(row));
  }
  out << TextTable(rows);
  out << counts[ReportOutcome::Done] << " done, " << counts[ReportOutcome::Refused] << " refused, "
      << counts[ReportOutcome::Failed] << " failed, " << counts[ReportOutcome::Stopped]
      << " stopped";
  if (counts[ReportOutcome::DryRun] > 0) out << ", " << counts[ReportOutcome::DryRun] << " dry run";
  out << "\n";
}

void WriteJson(const std::vector<TargetRun>& runs, bool ok, bool interrupted, std::ostream& out) {
  JsonValue::Array targets;
  for (const TargetRun& run : runs) {
    JsonValue::Object target{{"target", run.target.Name()}, {"port", run.target.port}};
    if (run.target.address) target.emplace_back("address", FormatIpAddress(*run.target.address));
    if (run.target.address) target.emplace_back("tcp_port", run.target.tcpPort);
    target.emplace_back("result", ReportOutcomeName(run.outcome.value_or(ReportOutcome::Stopped)));
    target.emplace_back("message", run.message);
    if (!run.details.empty()) target.emplace_back("details", run.details);
    target.emplace_back("exit_status", run.exitStatus);
    target.emplace_back("report", run.report.value_or(JsonValue()));
    targets.emplace_back(std::move(target));
  }
  const ReportOutcome outcome = ok            ? ReportOutcome::Done
                                : interrupted ? ReportOutcome::Stopped
                                              : ReportOutcome::Failed;
  out << JsonValue(JsonValue::Object{{"ok", ok},
                                     {"outcome", ReportOutcomeName(outcome)},
                                     {"targets", std::move(targets)}})
             .Dump()
      << '\n';
}

}  // namespace

std::string FleetTarget::Name() const {
  return address ? PrinterAddress{*address, tcpPort}.Text() : port;
}

bool IsFleetRun(const GlobalOptions& options) {
  return options.ips.size() > 1 || !options.targetsPath.empty() || !options.discoverPath.empty();
}

std::string TargetsFromLines(std::string_view text, const std::string& file,
                             std::vector<FleetTarget>& targets) {
  size_t number = 0;
  while (!text.empty()) {
    ++number;
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const std::string word(Trim(line.substr(0, line.find('#'))));
    if (word.empty()) continue;
    const std::optional<FleetTarget> target = TargetNamed(word);
    if (!target) {
      // The file may hold anything: the quote is escaped, and a long line is cut.
      std::string quoted = "\"" + PrintableText(std::string_view(word).substr(0, kQuotedLineLimit));
      quoted += word.size() > kQuotedLineLimit
                    ? "\"... (a line of " + std::to_string(line.size()) + " bytes)"
                    : "\"";
      return file + ":" + std::to_string(number) + ": " + quoted +
             " is neither an address like 192.168.0.10 nor a port name (COM1, LPT1, USB)";
    }
    targets.push_back(*target);
  }
  return "";
}

std::string TargetsFromDiscoverList(std::string_view text, const std::string& file,
                                    std::vector<FleetTarget>& targets) {
  const std::optional<JsonValue> list = JsonValue::Parse(text);
  if (!list || list->AsArray() == nullptr) return file + ": not a JSON array";
  size_t number = 0;
  for (const JsonValue& entry : *list->AsArray()) {
    ++number;
    const std::string where = file + ": printer " + std::to_string(number);
    const JsonValue* port = entry.Find("port");
    if (port == nullptr || port->AsString() == nullptr) return where + " has no \"port\"";
    const std::optional<std::string_view> name = PortItemNamed(*port->AsString());
    if (!name) return where + ": \"" + PrintableText(*port->AsString()) + "\" is not a port name";
    FleetTarget target{std::string(*name), std::nullopt};
    if (PortKindOf(*name) == PortKind::Tcp) {
      const JsonValue* address = entry.Find("address");
      if (address != nullptr && address->AsString() != nullptr) {
        target.address = ParseIpAddress(*address->AsString());
      }
      if (!target.address) return where + " is on TCP/IP without an \"address\" like 192.168.0.10";
    }
    targets.push_back(std::move(target));
  }
  return "";
}

ExitStatus RunFleet(const Command& command, const ParsedCommandLine& parsed,
                    std::span<const std::string> arguments, const FleetStreams& streams,
                    std::string* usageError) {
  const GlobalOptions& options = parsed.options;
  // The download jobs only: a question or a look at many printers is the discover command's.
  // The wireless job goes over USB alone, and one USB port reaches one printer.
  if (command.name != "firmware" && command.name != "font") {
    *usageError = std::string(command.name) + " takes one printer" +
                  (command.name == "wireless" ? ", on USB" : "") +
                  "; several are for firmware and font";
    return ExitStatus::Usage;
  }
  if (options.port && PortKindOf(*options.port) != PortKind::Tcp) {
    *usageError = "--port " + *options.port +
                  " names one printer; with several, each is named by --ip, --targets or "
                  "--from-discover";
    return ExitStatus::Usage;
  }
  std::vector<FleetTarget> targets;
  *usageError = GatherTargets(options, targets);
  if (!usageError->empty()) return ExitStatus::Usage;

  // One child a printer: a second on the same port would only be refused its lock.
  std::vector<TargetRun> runs;
  std::set<std::string> named;
  for (FleetTarget& target : targets) {
    if (!named.insert(target.Name()).second) {
      streams.err << "vantorn: " << target.Name() << " is named more than once; it runs once\n";
      continue;
    }
    runs.emplace_back().target = std::move(target);
  }

  size_t nameWidth = 0;
  streams.err << "vantorn: " << command.name;
  for (const std::string& argument : options.arguments) streams.err << ' ' << argument;
  streams.err << " on " << runs.size() << " printers:\n";
  for (const TargetRun& run : runs) {
    streams.err << "  " << run.target.Name();
    if (run.target.address) streams.err << " (" << run.target.port << ")";
    streams.err << '\n';
    nameWidth = std::max(nameWidth, run.target.Name().size());
  }
  streams.err << std::flush;

  // Ctrl-C from here on stops the run on its way out, with every child's queues given back.
  const InterruptGuard guard;
  // The one question of the run, asked as a single run asks its own: --yes answers it, and
  // without a terminal it is answered No. A dry run sends nothing and asks nothing.
  bool go = options.yes || options.dryRun;
  if (!go) {
    ConsoleHost host(streams.err, streams.terminal, false);
    go = host.MessageBox("Run " + std::string(command.name) + " on these " +
                             std::to_string(runs.size()) + " printers?",
                         "vantorn", {MsgIcon::Question, MsgButtons::YesNo}, "") == MsgAnswer::Yes;
  }
  if (go) {
    const FleetDisplay::Mode mode = options.progressJson    ? FleetDisplay::Mode::Json
                                    : streams.errIsTerminal ? FleetDisplay::Mode::Terminal
                                                            : FleetDisplay::Mode::Lines;
    FleetDisplay display(streams.err, mode, nameWidth);
    FleetRunner(parsed, arguments, runs, display).Run();
  } else {
    for (TargetRun& run : runs) {
      run.outcome = ReportOutcome::Stopped;
      run.message = "not started: the question was answered No";
    }
  }
  // A child that died without its ordinary way out left its queues in a journal.
  for (const std::string& line : GiveBackStrandedQueues(StateDirectory())) {
    streams.err << "vantorn: " << line << '\n';
  }

  // A dry run that checked every printer did what was asked of it.
  const bool ok = std::ranges::all_of(runs, [](const TargetRun& run) {
    return run.outcome == ReportOutcome::Done || run.outcome == ReportOutcome::DryRun;
  });
  if (options.json) {
    WriteJson(runs, ok, InterruptGuard::Caught() != 0, streams.out);
  } else {
    WriteSummary(command, runs, streams.out);
  }
  return ok ? ExitStatus::Success : ExitStatus::Failed;
}
