#include "ui/progress_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

std::string ProgressPercentAndTimeLeft(int64_t sent, int64_t total,
                                       std::chrono::milliseconds elapsed) {
  const long long percent = total > 0 ? sent * 100 / total : 100;
  char text[64];
  if (elapsed.count() <= 0 || sent <= 0) {
    (void)std::snprintf(text, sizeof text, "%lld%%  -:-- left", percent);
    return text;
  }
  const double rate = static_cast<double>(sent) / static_cast<double>(elapsed.count());
  const long long left =
      std::max(0LL, std::llround(static_cast<double>(total - sent) / rate / 1000.0));
  (void)std::snprintf(text, sizeof text, "%lld%%  %lld:%02lld left", percent, left / 60, left % 60);
  return text;
}
