#include "link/peer_watch.h"

PeerState JudgePeer(const std::optional<PeerSignals>& signals,
                    std::chrono::milliseconds sinceTaken) {
  // One probe out is only in flight: after a long busy spell the probes are many seconds apart,
  // so the time since the last answer passes kPeerUnanswered before a live printer has had the
  // round trip to answer the next one. A second probe goes only when the first got no answer.
  if (signals && (signals->probes >= 2 || signals->retransmits >= 1) &&
      signals->sinceAck >= kPeerUnanswered) {
    return PeerState::Gone;
  }
  if (sinceTaken >= kPeerWedged) return PeerState::Wedged;
  if (sinceTaken >= kPeerBusy) return PeerState::Busy;
  return PeerState::Taking;
}
