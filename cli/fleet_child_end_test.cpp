// What the parent makes of a child's end: the outcome its report names wins over anything the exit
// status would suggest; only a child without that word is judged by how it ended.
#include "cli/fleet_child_end.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(FleetChildEnd, ReportedOutcomeWinsAndOtherwiseTheEnd) {
  struct Case {
    std::string out;
    std::optional<int> waitStatus;
    bool interrupted;
    std::string lastLine;
    ReportOutcome outcome;
    std::string message;
    int exitStatus;
  };
  const std::string refused =
      R"({"outcome":"refused","messages":[{"text":"Firmware and Model do not match."}]})";
  const std::vector<Case> cases{
      {refused, W_EXITCODE(1, 0), false, "", ReportOutcome::Refused,
       "Firmware and Model do not match.", 1},
      {R"({"outcome":"dry_run"})", W_EXITCODE(0, 0), false, "", ReportOutcome::DryRun, "", 0},
      // Stopped before it sent anything, though the exit status alone would say failed.
      {R"({"outcome":"stopped"})", W_EXITCODE(1, 0), false, "", ReportOutcome::Stopped, "", 1},
      // No row is a usage error, and a report without the word is judged by the exit status.
      {R"({"outcome":"usage"})", W_EXITCODE(2, 0), false, "vantorn: --baud: no such speed",
       ReportOutcome::Failed, "--baud: no such speed", 2},
      {R"({"completed":true})", W_EXITCODE(0, 0), false, "", ReportOutcome::Done, "", 0},
      // No report at all: it died, or could not run.
      {"", W_EXITCODE(1, 0), false, "vantorn: cannot open", ReportOutcome::Failed, "cannot open",
       1},
      {"", SIGKILL, false, "", ReportOutcome::Failed, "ended by signal 9", -1},
      {"", SIGKILL, true, "", ReportOutcome::Stopped, "ended by signal 9", -1},
      {"{\"outcome\":\"done\"", W_EXITCODE(0, 0), true, "", ReportOutcome::Done, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out + " / " + c.lastLine);
    TargetRun run;
    run.lastLine = c.lastLine;
    EXPECT_EQ(TakeChildEnd(run, c.out, c.waitStatus, c.interrupted), c.outcome);
    EXPECT_EQ(run.message, c.message);
    EXPECT_EQ(run.exitStatus, c.exitStatus);
  }
}

}  // namespace
