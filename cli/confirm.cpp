#include "cli/confirm.h"

#include <algorithm>
#include <optional>
#include <string>
#include <thread>

#include "engine/moved_queues.h"
#include "printer/identify.h"
#include "printer/model_rules.h"
#include "util/printable_text.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Between identification attempts: often enough to see a printer that restarts in seconds.
constexpr milliseconds kAttemptPause{500};
// Before the first: closing a device link does not wait for the line to drain, so the image's
// last bytes may still be on their way, and opening the port again would purge them.
constexpr milliseconds kFirstPause{1000};

enum class Outcome { Back, Recovery, NotBack, NotRestarted, Stopped };

const char* OutcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::Back:
      return "back";
    case Outcome::Recovery:
      return "recovery";
    case Outcome::NotBack:
      return "not_back";
    case Outcome::NotRestarted:
      return "not_restarted";
    case Outcome::Stopped:
      return "stopped";
  }
  return "";
}

std::string Seconds(milliseconds waited) {
  const auto tenths = waited.count() / 100;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
}

}  // namespace

std::string ConfirmedLine(const std::string& before, const std::string& after,
                          std::chrono::milliseconds waited) {
  // The printer's bytes, escaped: a terminal must show them, not act on them.
  return "model token " + PrintableText(before) + " → " + PrintableText(after) + " (back after " +
         Seconds(waited) + ")";
}

ExitStatus ConfirmAfterDownload(CommandContext& context, ExitStatus status,
                                std::chrono::seconds defaultTimeout) {
  const JobSummary& job = context.job;
  if (!context.options.confirm || status != ExitStatus::Success || job.dryRun) return status;
  const std::chrono::seconds timeout =
      context.options.confirmTimeoutSeconds
          ? std::chrono::seconds(*context.options.confirmTimeoutSeconds)
          : defaultTimeout;
  const std::string before = job.printer.token;
  const std::string& port = job.port.port;
  const PortConfig config = job.port.Config(job.port.Baud(), job.port.flowControl);

  // As during the download, the print system must not take a device printer while it restarts,
  // nor when it comes back before it has been identified.
  const std::optional<ScopedQueueMove> queues = HoldQueuesFor(context.queues, port);

  // The printer has restarted once it answers with another token than before the download, or
  // once an identification failed (it went away) and a later one answers. An answer with the old
  // token before it went away is the old firmware, still finishing. A printer that restarts
  // between two attempts is only seen by its token: its absence may fall between them.
  // A restart takes a minute or two with nothing else on the screen.
  context.host.Diagnostic("waiting for the restart of the printer (at most " +
                          std::to_string(timeout.count()) + " s)…");
  const Clock::time_point start = Clock::now();
  const Clock::time_point deadline = start + timeout;
  bool wentAway = false;
  std::optional<std::string> lastAnswer;
  Outcome outcome = Outcome::NotBack;
  std::string after;
  std::this_thread::sleep_for(std::min<Clock::duration>(kFirstPause, timeout));
  for (;;) {
    if (context.host.StopRequested()) {
      outcome = Outcome::Stopped;
      break;
    }
    const Result<std::string, ExchangeFailure> token = QueryModelToken(context.link, config);
    if (!token) {
      wentAway = true;
    } else if (wentAway || token.value() != before) {
      after = token.value();
      outcome = IsRecoveryToken(after) ? Outcome::Recovery : Outcome::Back;
      break;
    } else {
      lastAnswer = token.value();
    }
    const Clock::time_point now = Clock::now();
    if (now >= deadline) {
      outcome = wentAway ? Outcome::NotBack : Outcome::NotRestarted;
      break;
    }
    std::this_thread::sleep_for(std::min<Clock::duration>(kAttemptPause, deadline - now));
  }
  const auto waited = std::chrono::duration_cast<milliseconds>(Clock::now() - start);

  const std::string limit = std::to_string(timeout.count()) + " s";
  std::string problem;
  switch (outcome) {
    case Outcome::Back:
      break;
    case Outcome::Recovery:
      problem = "the printer came back in recovery mode (model token " + PrintableText(after) +
                "): the download did not take";
      break;
    case Outcome::NotBack:
      problem = "the printer did not come back within " + limit;
      break;
    case Outcome::NotRestarted:
      problem = "the printer did not restart within " + limit + ": it answered as " +
                PrintableText(lastAnswer.value_or(before)) + " all along";
      break;
    case Outcome::Stopped:
      problem = "stopped waiting for the printer to come back";
      break;
  }
  if (!problem.empty()) context.host.Diagnostic(problem);

  if (context.options.json) {
    JsonValue::Object report{{"outcome", OutcomeName(outcome)},
                             {"token_before", before},
                             {"token_after", after.empty() ? JsonValue() : JsonValue(after)},
                             {"waited_ms", static_cast<int64_t>(waited.count())}};
    if (!problem.empty()) report.emplace_back("problem", problem);
    context.report.emplace_back("confirm", std::move(report));
  } else if (outcome == Outcome::Back || outcome == Outcome::Recovery) {
    context.out << ConfirmedLine(before, after, waited) << "\n";
  }
  return outcome == Outcome::Back ? status : ExitStatus::Failed;
}
