/*
 * Runs JudgePeer over a table of made-up signals and waiting times, under the default limits of 1,
 * 5 and 20 seconds. No socket or clock takes part, so a verdict depends on its row alone. Several
 * rows sit on a limit or just below it, so that a shifted comparison shows.
 */
#include "link/peer_watch.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The cases no loopback test can make (a printer whose TCP stops answering) are as plain here as
// the ones it can.
TEST(JudgePeer, BusyWhileItAnswersGoneWhenItDoesNotWedgedWhenItNeverTakes) {
  const struct {
    const char* what;
    std::optional<PeerSignals> signals;
    // Counted apart from the signals' sinceAck: a printer may answer probes yet take no byte, as
    // in the row with 1000 ms since an answer and 20000 ms since a byte, which is Wedged.
    std::chrono::milliseconds sinceTaken;
    PeerState state;
  } cases[] = {
      {"taking", PeerSignals{0, 0, 10ms}, 0ms, PeerState::Taking},
      {"window shut, probes answered", PeerSignals{0, 0, 2400ms}, 8000ms, PeerState::Busy},
      {"one probe in flight after a long spell", PeerSignals{1, 0, 12800ms}, 14000ms,
       PeerState::Busy},
      {"probes unanswered for 5 s", PeerSignals{3, 0, 5000ms}, 6000ms, PeerState::Gone},
      {"probes unanswered, not yet 5 s", PeerSignals{3, 0, 4900ms}, 6000ms, PeerState::Busy},
      {"retransmissions unanswered for 5 s", PeerSignals{0, 4, 5200ms}, 5200ms, PeerState::Gone},
      {"retransmitting, acknowledged lately", PeerSignals{0, 1, 300ms}, 1500ms, PeerState::Busy},
      {"answers but takes nothing for 20 s", PeerSignals{0, 0, 1000ms}, 20000ms, PeerState::Wedged},
      {"gone before wedged", PeerSignals{2, 0, 21000ms}, 21000ms, PeerState::Gone},
      {"the kernel cannot say", std::nullopt, 8000ms, PeerState::Busy},
      {"the kernel cannot say, for 20 s", std::nullopt, 20000ms, PeerState::Wedged},
      {"just under busy", PeerSignals{0, 0, 0ms}, 999ms, PeerState::Taking},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JudgePeer(c.signals, c.sinceTaken), c.state) << c.what;
  }
}

}  // namespace
