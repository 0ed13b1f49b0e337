// `vantorn pattern`: the window's pattern print, so a technician can check a cable and port from a
// script before a download.
#include "cli/commands.h"
#include "jobs/pattern_print.h"
#include "printer/identify_result.h"

ExitStatus RunPattern(CommandContext& context) {
  if (!context.options.arguments.empty()) {
    context.usageError = "pattern takes no arguments";
    return ExitStatus::Usage;
  }
  const PatternRequest request{context.port, !context.options.noSelf};
  JobWindow window = context.Window();
  const PatternOutcome outcome = RunPatternJob(request, context.link, window);
  const bool printed = outcome.printed;
  context.job.port = request.port;
  context.job.transfer = outcome.transfer;
  context.result = printed ? 0 : ExchangeFailureNumber(ExchangeFailure::kPortNotOpened);
  const int64_t total = printed ? outcome.transfer.total : 0;
  const int64_t taken = printed ? outcome.transfer.taken : 0;
  const char* closing = request.selfMenu ? "self-test menu" : "cut";
  // As in the window, the paper shows whether it printed; the count says only what went out, so
  // that a printer that hung up is not reported as having taken it all.
  if (printed && taken != total) {
    window.host().Diagnostic("the printer took " + std::to_string(taken) + " of " +
                             std::to_string(total) + " bytes of the test pattern");
  }
  if (context.options.json) {
    context.report.emplace_back("printed", printed);
    context.report.emplace_back("closing", closing);
    context.report.emplace_back("bytes", taken);
    context.report.emplace_back("total", total);
  } else if (printed) {
    context.out << "sent the test pattern and the " << closing << " command (" << taken << " of "
                << total << " bytes taken)\n";
  }
  return printed ? ExitStatus::Success : ExitStatus::Failed;
}
