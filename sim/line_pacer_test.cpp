#include "sim/line_pacer.h"

#include <gtest/gtest.h>

#include <limits>

namespace sim {
namespace {

using Clock = LinePacer::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::seconds;

const Clock::time_point kT0 = Clock::time_point() + seconds(1000);

TEST(LinePacerTest, WithoutBaudNothingIsHeldBack) {
  LinePacer pacer(0);
  EXPECT_FALSE(pacer.paced());
  EXPECT_EQ(pacer.Allowance(kT0), std::numeric_limits<size_t>::max());
}

TEST(LinePacerTest, EachByteWaitsForItsTime) {
  const struct {
    int baud;
    size_t batch;
    std::chrono::nanoseconds batchReady;  // after the first byte
  } cases[] = {
      {9600, 1, std::chrono::nanoseconds(1041667)},     // 960 bytes a second
      {115200, 23, std::chrono::nanoseconds(1996528)},  // 11520 bytes a second, 23 in 2 ms
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.baud);
    LinePacer pacer(c.baud);
    ASSERT_EQ(pacer.Allowance(kT0), 1u);
    pacer.Take(1);
    EXPECT_EQ(pacer.Allowance(kT0), 0u);
    EXPECT_EQ(pacer.batch(), c.batch);
    EXPECT_EQ(pacer.ReadyAt(), kT0 + c.batchReady);
    EXPECT_EQ(pacer.Allowance(pacer.ReadyAt() - std::chrono::nanoseconds(1)), c.batch - 1);
    EXPECT_EQ(pacer.Allowance(pacer.ReadyAt()), c.batch);
  }
}

// Taking everything allowed at irregular moments, for a long stretch, must end exactly where
// the line would: late wake-ups are caught up, rounding does not add up.
TEST(LinePacerTest, KeepsTheLineRateOverLongStreamsDespiteIrregularWakeUps) {
  for (const int baud : {300, 9600, 115200, 921600}) {
    for (const int secondsLong : {1, 25}) {
      LinePacer pacer(baud);
      Clock::time_point now = kT0;
      const Clock::time_point end = kT0 + seconds(secondsLong);
      int64_t taken = 0;
      unsigned step = 1;
      while (now < end) {
        const size_t n = pacer.Allowance(now);
        pacer.Take(n);
        taken += static_cast<int64_t>(n);
        step = (step * 7 + 3) % 19;  // 0.3 ms to 5.7 ms, well inside the idle grace
        now = std::min(end, now + microseconds(300 * (step + 1)));
      }
      taken += static_cast<int64_t>(pacer.Allowance(end));
      EXPECT_EQ(taken, int64_t{secondsLong} * baud / 10 + 1)
          << baud << " baud for " << secondsLong << " s";
    }
  }
}

TEST(LinePacerTest, AnIdleLineStoresNoCredit) {
  LinePacer pacer(9600);
  pacer.Take(pacer.Allowance(kT0));
  EXPECT_EQ(pacer.Allowance(kT0 + seconds(5)), 1u);
}

}  // namespace
}  // namespace sim
