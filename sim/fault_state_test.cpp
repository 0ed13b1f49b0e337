#include "sim/fault_state.h"

#include <gtest/gtest.h>

namespace sim {
namespace {

// A threshold strikes once for the value it was set to, and once more when a caller sets a new
// value (SetFaults), however many turns see it reached.
TEST(FaultStateTest, EachThresholdStrikesOncePerValueSet) {
  Faults faults;
  faults.xoffAfter = 10;
  faults.busyAfter = 20;
  faults.vanishAfter = 30;
  FaultState state(faults);
  EXPECT_FALSE(state.XoffStrikes(9));
  EXPECT_TRUE(state.XoffStrikes(10));
  EXPECT_FALSE(state.XoffStrikes(11));
  EXPECT_TRUE(state.BusyStrikes(25));
  EXPECT_FALSE(state.BusyStrikes(25));
  EXPECT_TRUE(state.VanishStrikes(30));
  EXPECT_FALSE(state.VanishStrikes(31));
  EXPECT_TRUE(state.vanished());

  faults.xoffAfter = 40;
  faults.busyAfter = 40;
  state.Take(faults);
  EXPECT_FALSE(state.XoffStrikes(39));
  EXPECT_TRUE(state.XoffStrikes(40));
  EXPECT_TRUE(state.BusyStrikes(40));
  // The vanished printer stays gone.
  EXPECT_FALSE(state.VanishStrikes(50));
}

// A read ends at the nearest threshold still ahead, so that its fault strikes after exactly that
// many bytes; the ones already passed no longer cut it.
TEST(FaultStateTest, AReadStopsAtTheNearestThresholdAhead) {
  Faults faults;
  faults.xoffAfter = 100;
  faults.disconnectAfter = 500;
  faults.stallAfter = 300;
  faults.busyAfter = 250;
  faults.vanishAfter = 700;
  const FaultState state(faults);
  struct Case {
    size_t total;
    size_t limit;
    size_t expected;
  };
  for (const Case& c : {Case{0, 4096, 100}, Case{0, 64, 64}, Case{100, 4096, 150},
                        Case{260, 4096, 40}, Case{600, 4096, 100}, Case{700, 4096, 4096}}) {
    EXPECT_EQ(state.ReadLimit(c.total, c.limit), c.expected) << c.total;
  }
}

}  // namespace
}  // namespace sim
