// The printer's restart to take what it was sent (Reboot, sim/printer_sim.h): due once a
// download frame with a good checksum has arrived, then away until it comes back, if it does.
// The serving thread's own; what leaving and coming back do to the line is the printer's.
#pragma once

#include <chrono>
#include <optional>
#include <utility>

#include "sim/printer_sim.h"

namespace sim {

class RebootState {
 public:
  using Clock = std::chrono::steady_clock;

  explicit RebootState(std::optional<Reboot> plan) : plan_(std::move(plan)) {}

  // A download frame with a good checksum has arrived: a printer that restarts does so.
  void Downloaded() {
    if (plan_) due_ = true;
  }

  // True once, when a due restart begins at now.
  bool Leaves(Clock::time_point now) {
    if (!due_) return false;
    due_ = false;
    away_ = true;
    if (plan_->away) backAt_ = now + *plan_->away;
    return true;
  }

  // True once, when the printer is back at now.
  bool ComesBack(Clock::time_point now) {
    if (!away_ || !backAt_ || now < *backAt_) return false;
    away_ = false;
    backAt_.reset();
    return true;
  }

  bool away() const { return away_; }
  // While away; none when the printer never comes back.
  std::optional<Clock::time_point> backAt() const { return backAt_; }
  // Only once a restart has begun.
  const Reboot& plan() const { return *plan_; }

 private:
  std::optional<Reboot> plan_;
  bool due_ = false;
  bool away_ = false;  // restarting: no listener, and a pseudo-terminal drops what it reads
  std::optional<Clock::time_point> backAt_;
};

}  // namespace sim
