// The faults in force (Faults, sim/printer_sim.h) and how far each has got: the thresholds that
// have struck, the XON owed and the busy spell running. The serving thread's own: it takes the
// callers' latest faults at the top of each turn. What a fault does to the line is the
// printer's and the transport's; this decides when.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "sim/printer_sim.h"

namespace sim {

class FaultState {
 public:
  using Clock = std::chrono::steady_clock;

  explicit FaultState(const Faults& faults) : faults_(faults) {}

  void Take(const Faults& faults) { faults_ = faults; }
  const Faults& faults() const { return faults_; }

  // The arguments named total are the bytes received so far, over all connections.

  bool WantsToRead(size_t total) const;
  // limit, cut so that each threshold strikes after precisely its count.
  size_t ReadLimit(size_t total, size_t limit) const;
  // The printer reads no more for now: stall, or stall-after has struck.
  bool Stalled(size_t total) const;
  // disconnect-after has struck: the printer stays hung up.
  bool HungUpForGood(size_t total) const;

  // True once, when the fault strikes. XOFF: the XON falls due after the hold.
  bool XoffStrikes(size_t total);
  bool BusyStrikes(size_t total);
  bool VanishStrikes(size_t total);
  bool vanished() const { return vanished_; }

  // True once, when it falls due.
  bool XonDue(Clock::time_point now);
  bool BusyEnds(Clock::time_point now);
  // The earliest of the two; none when neither is owed.
  std::optional<Clock::time_point> NextDue() const;
  // A hang-up or a restart drops the XON owed to the peer.
  void CancelXon() { xonDue_.reset(); }

  // The reply as the faults send it; false when they send nothing.
  bool ShapeReply(std::vector<uint8_t>& bytes) const;

 private:
  Faults faults_;
  std::optional<size_t> xoffSentFor_;  // the xoffAfter value whose XOFF has gone out
  std::optional<Clock::time_point> xonDue_;
  std::optional<size_t> busyFor_;               // the busyAfter value whose spell has begun
  std::optional<Clock::time_point> busyUntil_;  // while busy
  bool vanished_ = false;  // the vanish fault has struck: nothing is served any more
};

}  // namespace sim
