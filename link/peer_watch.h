// Whether a printer on a connection that takes nothing is busy or gone. A printer writing its
// flash or printing stops reading for seconds at a time; its TCP stack still answers our probes,
// so it is alive and the download waits for it. One whose stack answers nothing (unplugged,
// switched off, a dead route) is gone after a few seconds; one that answers but takes nothing for
// long is wedged. The decision is the printer's TCP's, not our patience's.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

// What a connection's kernel says of the peer (TCP_INFO).
struct PeerSignals {
  uint32_t probes = 0;       // zero-window probes sent since the peer last answered one
  uint32_t retransmits = 0;  // retransmissions of the oldest unacknowledged segment
  std::chrono::milliseconds sinceAck{0};  // since the peer last acknowledged anything
};

enum class PeerState {
  Taking,  // it took a byte lately
  Busy,    // it took nothing for a while but answers: waiting is right
  Gone,    // a probe or retransmission went unanswered for `unanswered`
  Wedged,  // it answers but took nothing for `wedged`
};

// The system's figures.
inline constexpr std::chrono::milliseconds kPeerBusy{1000};
inline constexpr std::chrono::milliseconds kPeerUnanswered{5000};
inline constexpr std::chrono::milliseconds kPeerWedged{20000};

struct PeerLimits {
  std::chrono::milliseconds busy = kPeerBusy;
  std::chrono::milliseconds unanswered = kPeerUnanswered;
  std::chrono::milliseconds wedged = kPeerWedged;
};

// peer: nullopt where the kernel cannot say (then only the wedge rule holds). sinceTaken: since
// the peer last took a byte of what was written.
PeerState JudgePeer(const std::optional<PeerSignals>& peer, std::chrono::milliseconds sinceTaken,
                    const PeerLimits& limits = {});
