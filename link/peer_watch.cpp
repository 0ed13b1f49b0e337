#include "link/peer_watch.h"

PeerState JudgePeer(const std::optional<PeerSignals>& peer, std::chrono::milliseconds sinceTaken,
                    const PeerLimits& limits) {
  // One probe out is only in flight: after a long busy spell the probes are many seconds apart,
  // so the time since the last answer passes `unanswered` before a live printer has had the
  // round trip to answer the next one. A second probe goes only when the first got no answer.
  if (peer && (peer->probes >= 2 || peer->retransmits >= 1) &&
      peer->sinceAck >= limits.unanswered) {
    return PeerState::Gone;
  }
  if (sinceTaken >= limits.wedged) return PeerState::Wedged;
  if (sinceTaken >= limits.busy) return PeerState::Busy;
  return PeerState::Taking;
}
