// The subcommands of `vantorn`, one table: a command is a row here and a handler. The help text is
// made from the table.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "cli/json.h"
#include "cli/options.h"
#include "cli/trace.h"
#include "engine/job_window.h"
#include "engine/moved_queues.h"
#include "engine/window_host.h"
#include "jobs/job_records.h"
#include "link/port_link.h"

enum class ExitStatus { Success = 0, Failed = 1, Usage = 2 };

// How a run ended, the "outcome" of every --json report (and a fleet row's "result"), beside the
// system's own number in "result": done; dry_run (checked, nothing sent); refused (the printer
// named itself and took nothing); failed; stopped (interrupted before anything was sent); usage.
enum class ReportOutcome { Done, DryRun, Refused, Failed, Stopped, Usage };
const char* ReportOutcomeName(ReportOutcome outcome);
std::optional<ReportOutcome> ReportOutcomeNamed(std::string_view name);

// What a command's job did, as its request and outcome say: what the --json report, --confirm and
// the run's "outcome" read.
struct JobSummary {
  PortChoice port;  // the port and address the job used
  ChosenFile file;  // as the job judged it: the model code its name rules left
  bool dryRun = false;
  PrinterFacts printer;
  TransferReport transfer;

  // What a job that asks the printer and sends learnt, from its outcome.
  template <typename Outcome>
  void KeepPrinterAndTransfer(const Outcome& outcome) {
    printer = outcome.printer;
    transfer = outcome.transfer;
  }
};

struct CommandContext {
  WindowHost& host;  // the console
  bool korean;       // the messages' language: the locale's, or --lang
  PortChoice port;   // the global options' port, baud and address
  PortLink& link;
  MovedQueues& queues;  // the print queues a job moves off its port
  const GlobalOptions& options;
  std::ostream& out;         // the plain report; with --json only the JSON report goes there
  PortTraceFile& trace;      // --trace; notes go nowhere without it
  JsonValue::Object report;  // the command's own fields of the --json report
  int32_t result = 0;        // the operation's result, "result" of the --json report
  std::string usageError;    // why, when the handler returns ExitStatus::Usage
  // --json: printed in place of the usual report object (discover prints one array).
  std::optional<JsonValue> wholeReport = std::nullopt;
  JobSummary job = {};  // filled by a command that runs a job

  // The window a job shows its messages on: the console, with the details' facts of the port and
  // of file.
  JobWindow Window(const ChosenFile& file = {}) const {
    return {host, korean, FactsOf(port, file)};
  }
};

struct Command {
  std::string_view name;
  std::string_view arguments;  // e.g. "FILE"; "" when it takes none
  std::string_view help;       // one line, for the list in `vantorn --help`
  std::string_view details;    // the rest of `vantorn NAME --help`, lines of at most 100 columns
  bool opensPort;              // reaches the printer on the chosen port, so TCP/IP needs --ip
  ExitStatus (*run)(CommandContext& context);
};

std::span<const Command> Commands();
const Command* FindCommand(std::string_view name);

// The handlers, each in a file named for its command.
ExitStatus RunDiscover(CommandContext& context);
ExitStatus RunFirmware(CommandContext& context);
ExitStatus RunFonts(CommandContext& context);
ExitStatus RunFont(CommandContext& context);
ExitStatus RunIdentify(CommandContext& context);
ExitStatus RunInspect(CommandContext& context);
ExitStatus RunPattern(CommandContext& context);
ExitStatus RunPorts(CommandContext& context);
ExitStatus RunWireless(CommandContext& context);
