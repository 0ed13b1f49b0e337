// `--progress json`: one JSON line per progress step on standard error, for whatever runs the
// command (the parent of a run of several printers, or any wrapper), beside the human lines.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/progress_text.h"

struct ProgressStep {
  std::string target;  // the printer's address for TCP/IP, else the port name
  // "sending" while the payload goes out, "busy" while the printer waits, then "done" when it took
  // every byte or "failed" when it did not
  std::string stage;
  int64_t done = 0;  // bytes the printer has taken
  int64_t total = 0;
  std::optional<int64_t> rate;            // bytes a second so far; unknown at the start
  std::optional<int64_t> waitingSeconds;  // busy: how long the printer has taken nothing
  std::optional<int64_t> secondsLeft;     // sending: the time left, once the rate tells it
};

// {"target":"127.0.0.5","stage":"sending","done":1024,"total":327687,"rate":51200,"left_s":6}, no
// newline (left_s once known); a busy step adds "waiting_s":12.
std::string ProgressJsonLine(const ProgressStep& step);

// A line as ProgressJsonLine writes it; nullopt for any other line (a message, say).
std::optional<ProgressStep> ParseProgressJsonLine(std::string_view line);

// The step of a transfer that has taken done of total bytes, at pace.
ProgressStep SendingStep(std::string target, int64_t done, int64_t total,
                         const std::optional<TransferPace>& pace);
// The step of a transfer whose printer has taken nothing for idle, having taken done of total.
ProgressStep BusyStep(std::string target, int64_t done, int64_t total, std::chrono::seconds idle);
// The last step of a transfer, whose printer took done of total bytes: every one of them or not.
ProgressStep EndStep(std::string target, int64_t done, int64_t total, bool tookAll);
