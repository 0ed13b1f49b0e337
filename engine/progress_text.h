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
// time passed.
struct TransferPace {
  double bytesPerSecond = 0;
  long long secondsLeft = 0;
};
std::optional<TransferPace> PaceOf(int64_t sent, int64_t total, std::chrono::milliseconds elapsed);

// "0:13", "12:05".
std::string MinutesSeconds(long long seconds);

// "42%  0:13 left". The time reads "-:--" until some bytes have gone out over a measurable time,
// since no rate can be told before; an empty total counts as all sent.
std::string ProgressPercentAndTimeLeft(int64_t sent, int64_t total,
                                       std::chrono::milliseconds elapsed);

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
