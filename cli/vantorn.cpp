#include "cli/vantorn.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iostream>

#include "cli/commands.h"
#include "cli/console_host.h"
#include "cli/fleet_run.h"
#include "cli/interrupt_guard.h"
#include "cli/json.h"
#include "cli/options.h"
#include "cli/port_device.h"
#include "cli/terminal.h"
#include "cli/trace.h"
#include "engine/language.h"
#include "link/port_config.h"
#include "link/port_link.h"
#include "link/port_names.h"
#include "spooler/queue_journal.h"
#include "util/device_variables.h"
#include "util/run_lock.h"
#include "util/version_text.h"

namespace {

ExitStatus UsageError(std::ostream& err, const std::string& error) {
  err << "vantorn: " << error << "\nTry 'vantorn --help'.\n";
  return ExitStatus::Usage;
}

// A script that asked for --json reads what went wrong there too, not only on standard error.
ExitStatus UsageError(const GlobalOptions& options, std::ostream& out, std::ostream& err,
                      const std::string& error) {
  if (options.json) {
    out << JsonValue(JsonValue::Object{{"ok", false},
                                       {"outcome", ReportOutcomeName(ReportOutcome::Usage)},
                                       {"result", JsonValue()},
                                       {"messages", JsonValue::Array{}},
                                       {"error", error}})
               .Dump()
        << '\n';
  }
  return UsageError(err, error);
}

// The one word of the --json report's "outcome" for a run of one printer. A printer that named
// itself and took nothing refused the job (a file of another model, a font it cannot take).
ReportOutcome OutcomeOf(ExitStatus status, const JobSummary& job) {
  if (status == ExitStatus::Usage) return ReportOutcome::Usage;
  if (status == ExitStatus::Success)
    return job.dryRun ? ReportOutcome::DryRun : ReportOutcome::Done;
  if (job.transfer.written == 0) {
    if (InterruptGuard::Caught() != 0) return ReportOutcome::Stopped;
    if (!job.printer.token.empty()) return ReportOutcome::Refused;
  }
  return ReportOutcome::Failed;
}

// The port choice the options make, from the window's choice at start.
PortChoice ChosenPort(const GlobalOptions& options) {
  PortChoice chosen;
  // An address names a printer on TCP/IP; no other port has one.
  if (options.Ip()) {
    chosen.port = kTcpPortItem;
    chosen.address = options.Ip()->address;
    chosen.tcpPort = options.Ip()->port;
  } else if (options.port) {
    chosen.port = *options.port;
  }
  if (options.baud) chosen.baudText = *options.baud;
  return chosen;
}

// What a trace is of, for whoever reads it later, away from the machine it was taken on.
void NoteTraceHeader(const PortChoice& chosen, const PortLink& link, PortTraceFile& trace) {
  const std::string& port = chosen.port;
  const std::string& baud = chosen.baudText;
  trace.Note("vantorn", VANTORN_VERSION);
  trace.Note("times", "milliseconds since the trace began");
  trace.Note("port", port);
  const std::string device =
      PortDevice(chosen.Config(chosen.Baud(), chosen.flowControl), link.Devices());
  // A network printer has no baud rate; its address and port are what reach it.
  if (PortKindOf(port) == PortKind::Tcp) {
    trace.Note("address", device);
    return;
  }
  trace.Note("device", device.empty() ? "none found" : device);
  trace.Note("baud", baud);
}

JsonValue MessagesReport(const ConsoleHost& host) {
  JsonValue::Array messages;
  for (const ConsoleHost::Shown& shown : host.shown()) {
    JsonValue::Object message{{"caption", shown.caption},
                              {"text", shown.text},
                              {"icon", IconName(shown.style.icon)},
                              {"answer", AnswerName(shown.answer)}};
    if (!shown.details.empty()) message.emplace_back("details", shown.details);
    messages.emplace_back(std::move(message));
  }
  return messages;
}

ExitStatus Run(const ParsedCommandLine& parsed, std::span<const std::string> arguments,
               std::istream* terminal, std::ostream& out, std::ostream& err) {
  const GlobalOptions& options = parsed.options;
  const Command* command = FindCommand(options.command);
  if (!options.command.empty() && command == nullptr) {
    return UsageError(options, out, err, "unknown command " + options.command);
  }
  if (options.help) {
    out << (command != nullptr ? CommandHelpText(*command) : HelpText());
    return ExitStatus::Success;
  }
  if (options.version) {
    out << VersionText("vantorn");
    return ExitStatus::Success;
  }
  if (command == nullptr) return UsageError(options, out, err, "no command given");
  const bool errIsTerminal = &err == &std::cerr && StderrIsTerminal();
  if (IsFleetRun(options)) {
    std::string usageError;
    const ExitStatus status =
        RunFleet(*command, parsed, arguments, {terminal, out, err, errIsTerminal}, &usageError);
    return status == ExitStatus::Usage ? UsageError(options, out, err, usageError) : status;
  }

  if (options.Ip() && options.port && PortKindOf(*options.port) != PortKind::Tcp) {
    return UsageError(options, out, err,
                      "--ip names a printer on TCP/IP, not on --port " + *options.port);
  }

  ConsoleHost host(err, terminal, options.yes);
  host.SetProgressOnTerminal(errIsTerminal && !options.progressJson);
  const PortChoice chosen = ChosenPort(options);
  const std::string& chosenPort = chosen.port;
  if (options.progressJson) {
    const bool tcp = PortKindOf(chosenPort) == PortKind::Tcp;
    host.SetProgressJson(tcp && options.Ip() ? options.Ip()->Text() : chosenPort);
  }
  // The window's address field starts at 0.0.0.0, which would reach this machine, not a printer.
  if (command->opensPort && PortKindOf(chosenPort) == PortKind::Tcp && !options.Ip()) {
    return UsageError(options, out, err,
                      "--port TCP/IP needs --ip A.B.C.D[:PORT], the printer's address");
  }

  PortLink link;
  // The link reads no environment: the devices the technician named are handed to it here.
  link.SetDevices(DeviceVariablesFromEnvironment());
  // Ctrl-C cuts a wait for the printer's answer short: nothing has gone out yet.
  link.SetStopCheck([&host] { return host.StopRequested(); });
  PortTraceFile trace;
  if (!options.tracePath.empty()) {
    if (const Result<void, FileError> opened = trace.Open(options.tracePath); !opened) {
      return UsageError(options, out, err, "--trace: " + opened.failure().reason);
    }
  }
  trace.Attach(link);
  NoteTraceHeader(chosen, link, trace);
  MovedQueues queues(host, link);
  const bool korean = options.korean ? *options.korean != 0 : KoreanFromEnvironment() != 0;
  CommandContext context{host, korean, chosen, link, queues, options, out, trace, {}, 0, {}};
  const ExitStatus status = command->run(context);
  if (status == ExitStatus::Usage) return UsageError(options, out, err, context.usageError);

  if (options.json && context.wholeReport) {
    out << context.wholeReport->Dump() << '\n';
  } else if (options.json) {
    JsonValue::Object report{{"ok", status == ExitStatus::Success},
                             {"outcome", ReportOutcomeName(OutcomeOf(status, context.job))},
                             {"result", context.result},
                             {"messages", MessagesReport(host)}};
    for (auto& field : context.report) report.push_back(std::move(field));
    out << JsonValue(std::move(report)).Dump() << '\n';
  }
  return status;
}

}  // namespace

namespace {

// Two columns: a command or option with its argument, and its help, the first padded to width.
void AddRow(std::string& help, size_t width, std::string_view name, std::string_view argument,
            std::string_view text) {
  std::string left(name);
  if (!argument.empty()) left += " " + std::string(argument);
  left.resize(width, ' ');
  help += "  " + left + "  " + std::string(text) + "\n";
}

size_t OptionsWidth() {
  size_t width = 0;
  for (const OptionRow& option : OptionTable()) {
    width = std::max(width, OptionName(option).size() + 1 + option.argument.size());
  }
  return width;
}

void AddOptions(std::string& help, size_t width) {
  help += "\nOptions:\n";
  for (const OptionRow& option : OptionTable()) {
    AddRow(help, width, OptionName(option), option.argument, option.help);
  }
}

}  // namespace

std::string HelpText() {
  std::string help =
      "usage: vantorn [OPTIONS] COMMAND [ARGUMENTS]\n"
      "\n"
      "Loads firmware and fonts into a receipt printer, as the Vantorn Program window does.\n"
      "\n"
      "Commands:\n";
  size_t width = OptionsWidth();
  for (const Command& command : Commands()) {
    width = std::max(width, command.name.size() + 1 + command.arguments.size());
  }
  for (const Command& command : Commands()) {
    AddRow(help, width, command.name, command.arguments, command.help);
  }
  AddOptions(help, width);
  help +=
      "\n"
      "'vantorn COMMAND --help' tells more of a command.\n"
      "Exit status: 0 success, 1 the operation failed or was refused, 2 usage error.\n";
  return help;
}

std::string CommandHelpText(const Command& command) {
  std::string help = "usage: vantorn [OPTIONS] " + std::string(command.name);
  if (!command.arguments.empty()) help += " " + std::string(command.arguments);
  std::string summary(command.help);
  summary.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(summary.front())));
  help += "\n\n" + summary + ".\n\n" + std::string(command.details);
  // The command's own options in full; the ones every command takes, which `vantorn --help`
  // explains, by name only, so that the few that matter here stand out.
  std::string own;
  std::string global = " ";
  size_t column = 1;
  for (const OptionRow& option : OptionTable()) {
    if (IsOptionOf(option, command.name)) {
      AddRow(own, OptionsWidth(), OptionName(option), option.argument, option.help);
      continue;
    }
    if (!option.commands.empty()) continue;
    std::string word(option.name);
    if (!option.argument.empty()) word += " " + std::string(option.argument);
    if (column > 1) {
      constexpr size_t kWidth = 100;
      const bool wrap = column + 2 + word.size() > kWidth;
      global += wrap ? ",\n " : ",";
      column = wrap ? 1 : column + 1;
    }
    global += " " + word;
    column += word.size() + 1;
  }
  if (!own.empty()) help += "\nOptions of " + std::string(command.name) + ":\n" + own;
  help += "\nOptions of every command ('vantorn --help' tells what each does):\n" + global + "\n";
  return help;
}

int RunVantorn(std::span<const std::string> arguments, std::istream* terminal, std::ostream& out,
               std::ostream& err) {
  // Print queues a run that ended left away from their port come back before anything else, to
  // the devices the technician named (the link reads no environment).
  for (const std::string& line :
       GiveBackStrandedQueues(StateDirectory(), DeviceVariablesFromEnvironment())) {
    err << "vantorn: " << line << '\n';
  }
  const ParsedCommandLine parsed = ParseCommandLine(arguments);
  if (!parsed.error.empty())
    return static_cast<int>(UsageError(parsed.options, out, err, parsed.error));
  return static_cast<int>(Run(parsed, arguments, terminal, out, err));
}
