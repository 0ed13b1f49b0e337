// Takes bytes no faster than a serial line of 8N1 (ten bits a byte) carries them at a baud rate.
//
// Byte k of a burst may be taken at burstStart + k x 10 / baud seconds, counted on absolute time
// so that late wake-ups are caught up rather than added up. A line that has been idle longer
// than a short grace period starts a new burst: an idle line stores no credit.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace sim {

class LinePacer {
 public:
  using Clock = std::chrono::steady_clock;

  // baud 0 or less: no limit. minimumBatch: the fewest bytes a reader takes at a time.
  explicit LinePacer(int baud, size_t minimumBatch = 1);

  bool paced() const { return baud_ > 0; }

  // The fewest bytes worth waking up for: about 2 ms of line time, at least minimumBatch.
  size_t batch() const { return static_cast<size_t>(batch_); }

  // How many bytes may be taken at `now`.
  size_t Allowance(Clock::time_point now);
  void Take(size_t count);

  // When a batch will be allowed. Only meaningful when paced.
  Clock::time_point ReadyAt() const;

 private:
  std::chrono::nanoseconds TimeOf(int64_t bytes) const;

  int64_t baud_;
  int64_t batch_;
  bool started_ = false;
  Clock::time_point burstStart_;
  int64_t burstBytes_ = 0;
};

}  // namespace sim
