// A child's end on Windows: the code it exited with, or the console's Ctrl-C code standing for the
// interrupt that ended a child with no handler of its own yet.
#include <gtest/gtest.h>

#include <optional>

#include "cli/fleet_child_end.h"

// After the project's headers: its macros would rename their members.
#include "util/win32.h"

TEST(FleetChildEndWin32, ExitCodesAndTheCtrlCCode) {
  const struct {
    DWORD code;
    ReportOutcome outcome;
    std::string message;
    int exitStatus;
  } cases[] = {
      {0, ReportOutcome::Done, "", 0},
      {1, ReportOutcome::Failed, "", 1},
      {STATUS_CONTROL_C_EXIT, ReportOutcome::Failed, "ended by signal 2", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    TargetRun run;
    EXPECT_EQ(TakeChildEnd(run, "", static_cast<int>(c.code), false), c.outcome);
    EXPECT_EQ(run.message, c.message);
    EXPECT_EQ(run.exitStatus, c.exitStatus);
  }
}
