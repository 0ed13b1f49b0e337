/*
 * Turns byte counts and elapsed time into the short progress and waiting texts.
 */
#include "ui/progress_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

std::optional<TransferPace> PaceOf(int64_t sent, int64_t total, std::chrono::milliseconds elapsed) {
  if (elapsed.count() <= 0 || sent <= 0) return std::nullopt;
  // Bytes per second: 5000 of 20000 bytes in 2500 ms give 2000, and the 15000 left take 7.5 s,
  // rounded to 8, shown as "25%  0:08 left".
  const double rate = static_cast<double>(sent) * 1000.0 / static_cast<double>(elapsed.count());
  // The floor of zero covers sent exceeding total.
  return TransferPace{rate, std::max(0LL, std::llround(static_cast<double>(total - sent) / rate))};
}

std::string MinutesSeconds(long long seconds) {
  char text[32];
  (void)std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
  return text;
}

std::string ProgressPercentAndTimeLeft(int64_t sent, int64_t total,
                                       std::chrono::milliseconds elapsed) {
  // Division truncates, so 999 of 1000 bytes still shows 99%.
  const long long percent = total > 0 ? sent * 100 / total : 100;
  const std::optional<TransferPace> pace = PaceOf(sent, total, elapsed);
  return std::to_string(percent) + "%  " + (pace ? MinutesSeconds(pace->secondsLeft) : "-:--") +
         " left";
}

std::string BusyText(std::chrono::seconds idle) {
  return "printer busy, waiting " + std::to_string(idle.count()) + " s";
}
