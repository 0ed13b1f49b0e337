/*
 * Compares the running byte count with the optional thresholds and keeps what has struck and what
 * is still owed. ReadLimit shortens a read so that the count lands on a threshold; the Strikes
 * calls then report it once, and for XOFF and busy start a hold that XonDue or BusyEnds finishes
 * when its time comes. NextDue gives the moment by which the caller has to ask again.
 */
#include "sim/fault_state.h"

#include <algorithm>

namespace sim {
namespace {

// What pads an oversized reply: alternating bits, and never a flow-control character.
constexpr uint8_t kReplyFiller = 0x55;

bool Reached(const std::optional<size_t>& threshold, size_t total) {
  return threshold && total >= *threshold;
}

}  // namespace

bool FaultState::WantsToRead(size_t total) const {
  if (Reached(faults_.disconnectAfter, total) || Reached(faults_.stallAfter, total)) return false;
  return !faults_.stall && !busyUntil_;
}

size_t FaultState::ReadLimit(size_t total, size_t limit) const {
  const Faults& f = faults_;
  for (const std::optional<size_t>& threshold :
       {f.xoffAfter, f.disconnectAfter, f.stallAfter, f.vanishAfter, f.busyAfter}) {
    // A threshold already reached is skipped, as the unsigned difference would wrap; at 260 bytes,
    // one of 300 cuts 4096 to 40.
    if (threshold && total < *threshold) limit = std::min(limit, *threshold - total);
  }
  return limit;
}

bool FaultState::Stalled(size_t total) const {
  return faults_.stall || Reached(faults_.stallAfter, total);
}

bool FaultState::HungUpForGood(size_t total) const {
  return Reached(faults_.disconnectAfter, total);
}

bool FaultState::XoffStrikes(size_t total) {
  // The value that struck is remembered rather than a flag, so a new xoffAfter can strike again.
  if (!Reached(faults_.xoffAfter, total) || xoffSentFor_ == faults_.xoffAfter) return false;
  xoffSentFor_ = faults_.xoffAfter;
  xonDue_ = Clock::now() + faults_.xoffHold;
  return true;
}

bool FaultState::BusyStrikes(size_t total) {
  if (!Reached(faults_.busyAfter, total) || busyFor_ == faults_.busyAfter) return false;
  busyFor_ = faults_.busyAfter;
  busyUntil_ = Clock::now() + faults_.busyHold;
  return true;
}

bool FaultState::VanishStrikes(size_t total) {
  // One flag for good: a new vanishAfter does not strike a second time.
  if (!Reached(faults_.vanishAfter, total) || vanished_) return false;
  vanished_ = true;
  return true;
}

bool FaultState::XonDue(Clock::time_point now) {
  if (!xonDue_ || *xonDue_ > now) return false;
  xonDue_.reset();
  return true;
}

bool FaultState::BusyEnds(Clock::time_point now) {
  if (!busyUntil_ || *busyUntil_ > now) return false;
  busyUntil_.reset();
  return true;
}

std::optional<FaultState::Clock::time_point> FaultState::NextDue() const {
  if (xonDue_ && busyUntil_) return std::min(*xonDue_, *busyUntil_);
  return xonDue_ ? xonDue_ : busyUntil_;
}

bool FaultState::ShapeReply(std::vector<uint8_t>& bytes) const {
  if (faults_.silent) return false;
  // Garbling comes before padding, so 0x01 becomes 0x81 while the filler stays 0x55.
  if (faults_.garbleReplies) {
    for (uint8_t& byte : bytes) byte ^= 0x80;
  }
  if (faults_.oversizeReplies && bytes.size() < *faults_.oversizeReplies) {
    bytes.resize(*faults_.oversizeReplies, kReplyFiller);
  }
  return true;
}

}  // namespace sim
