/*
 * Turns the byte counts and elapsed time of a transfer into a rate, a time left and the text shown
 * for them. ProgressClock::Pace measures the time since start and hands it to PaceOf, whose result
 * ProgressPercentAndTimeLeft prints. The status texts are a separate table, looked up by id.
 */
#include "engine/progress_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

std::optional<TransferPace> PaceOf(int64_t sent, int64_t total, std::chrono::milliseconds elapsed,
                                   std::optional<double> lineBytesPerSecond) {
  const double seconds = static_cast<double>(elapsed.count()) / 1000.0;
  if (lineBytesPerSecond && *lineBytesPerSecond > 0) {
    const double line = *lineBytesPerSecond;
    // With 65536 of 312000 bytes sent after 10 s at 960 bytes/s, only 9600 count as crossed,
    // leaving 302400 / 960 = 315 s.
    const double crossed = std::min(static_cast<double>(sent), seconds * line);
    const double rate = seconds > 0 ? crossed / seconds : line;
    return TransferPace{rate,
                        std::max(0LL, std::llround((static_cast<double>(total) - crossed) / line))};
  }
  // Past this check the rate is above zero, so the division below is sound.
  if (elapsed.count() <= 0 || sent <= 0) return std::nullopt;
  const double rate = static_cast<double>(sent) / seconds;
  return TransferPace{rate, std::max(0LL, std::llround(static_cast<double>(total - sent) / rate))};
}

std::optional<TransferPace> ProgressClock::Pace(int64_t sent, int64_t total) const {
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  return PaceOf(sent, total, elapsed, lineBytesPerSecond);
}

std::string MinutesSeconds(long long seconds) {
  char text[32];
  (void)std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
  return text;
}

std::string ProgressPercentAndTimeLeft(int64_t sent, int64_t total,
                                       const std::optional<TransferPace>& pace) {
  // Integer division rounds down, so 2047 of 2048 gives 99 and 100 waits for the last byte.
  const long long percent = total > 0 ? sent * 100 / total : 100;
  return std::to_string(percent) + "%  " + (pace ? MinutesSeconds(pace->secondsLeft) : "-:--") +
         " left";
}

std::string BusyText(std::chrono::seconds idle) {
  return "printer busy, waiting " + std::to_string(idle.count()) + " s";
}

namespace {

// Each StatusId needs a row here, since StatusText uses the row it finds without checking for a
// miss.
constexpr std::array kStatusTexts{
    StatusTexts{StatusId::AskingPrinter, "asking the printer on {port}…",
                "{port} 프린터에 확인하는 중…"},
};

}  // namespace

std::span<const StatusTexts> AllStatusTexts() {
  return kStatusTexts;
}

std::string StatusText(StatusId id, bool korean, std::string_view port) {
  const auto* row = std::find_if(kStatusTexts.begin(), kStatusTexts.end(),
                                 [id](const StatusTexts& texts) { return texts.id == id; });
  std::string text(korean ? row->korean : row->english);
  constexpr std::string_view kPort = "{port}";
  // Only the first {port} is replaced.
  if (const size_t at = text.find(kPort); at != std::string::npos)
    text.replace(at, kPort.size(), port);
  return text;
}
