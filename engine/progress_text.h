// How far a transfer has come, in the words a face shows beside its progress: the share of the
// bytes sent and the time left at the rate so far.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// How fast a transfer goes and how long it still needs; nullopt until a byte went out and some
// time passed. lineBytesPerSecond: the rate of the serial line the transfer goes over, when it
// does. A device takes the first kilobytes into its buffer at once, so the pace of the writes
// says little of the line's: over a line, what can have crossed it by now is at most elapsed x
// its rate, and the time left is what remains of the whole at that rate, known from the start.
struct TransferPace {
  double bytesPerSecond = 0;
  long long secondsLeft = 0;
};
std::optional<TransferPace> PaceOf(int64_t sent, int64_t total, std::chrono::milliseconds elapsed,
                                   std::optional<double> lineBytesPerSecond = std::nullopt);

// One transfer's clock: when its progress window opened, and the rate of the serial line it goes
// over, if any.
struct ProgressClock {
  std::chrono::steady_clock::time_point start;
  std::optional<double> lineBytesPerSecond;

  // PaceOf, now.
  std::optional<TransferPace> Pace(int64_t sent, int64_t total) const;
};

// "0:13", "12:05".
std::string MinutesSeconds(long long seconds);

// "42%  0:13 left". The time reads "-:--" until some bytes have gone out over a measurable time,
// since no rate can be told before (over a serial line the line's rate tells it at once); an empty
// total counts as all sent.
std::string ProgressPercentAndTimeLeft(int64_t sent, int64_t total,
                                       const std::optional<TransferPace>& pace);

// "printer busy, waiting 12 s": a printer that takes nothing but is still there, waited for.
std::string BusyText(std::chrono::seconds idle);

// The texts of ours a window shows while a job waits on the printer, each in both languages of the
// window; "{port}" stands for the port's name.
enum class StatusId { AskingPrinter };
struct StatusTexts {
  StatusId id;
  std::string_view english;
  std::string_view korean;
};
std::span<const StatusTexts> AllStatusTexts();

// "asking the printer on COM1…", in Korean when korean is set.
std::string StatusText(StatusId id, bool korean, std::string_view port);
