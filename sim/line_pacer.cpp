#include "sim/line_pacer.h"

#include <algorithm>
#include <limits>

namespace sim {
namespace {

constexpr int64_t kNanosPerByteAtOneBaud = 10'000'000'000;  // ten bits a byte
constexpr auto kIdleGrace = std::chrono::milliseconds(20);
constexpr int64_t kBatchesPerSecond = 500;

}  // namespace

LinePacer::LinePacer(int baud, size_t minimumBatch)
    : baud_(std::max(baud, 0)),
      batch_(std::max(
          {int64_t{1}, static_cast<int64_t>(minimumBatch), baud_ / 10 / kBatchesPerSecond})) {}

std::chrono::nanoseconds LinePacer::TimeOf(int64_t bytes) const {
  // Rounded up, so that a byte is never taken before its time.
  return std::chrono::nanoseconds((bytes * kNanosPerByteAtOneBaud + baud_ - 1) / baud_);
}

size_t LinePacer::Allowance(Clock::time_point now) {
  if (!paced()) return std::numeric_limits<size_t>::max();
  // Waiting for a batch is not idling: only what passes beyond it is.
  if (!started_ || now - (burstStart_ + TimeOf(burstBytes_ + batch_ - 1)) > kIdleGrace) {
    started_ = true;
    burstStart_ = now;
    burstBytes_ = 0;
  }
  const int64_t elapsed = (now - burstStart_) / std::chrono::nanoseconds(1);
  const int64_t due = elapsed * baud_ / kNanosPerByteAtOneBaud + 1;
  return static_cast<size_t>(std::max<int64_t>(0, due - burstBytes_));
}

void LinePacer::Take(size_t count) {
  if (!paced()) return;
  burstBytes_ += static_cast<int64_t>(count);
  // baud_ bytes take exactly ten seconds: moving whole ten-second steps into burstStart_ keeps
  // the products above far from overflowing on an endless stream, without rounding.
  const int64_t tens = burstBytes_ / baud_;
  burstStart_ += std::chrono::seconds(10 * tens);
  burstBytes_ -= tens * baud_;
}

LinePacer::Clock::time_point LinePacer::ReadyAt() const {
  return burstStart_ + TimeOf(burstBytes_ + batch_ - 1);
}

}  // namespace sim
