/*
 * Builds JSON lines by appending to a string and writes each to a file in a single call. An Event
 * starts as an object left open, its adders return the event so that calls chain, and Write asks
 * for the closed line. Without an open file Write does nothing.
 */
#include "sim/event_log.h"

#include "util/json_quote.h"

namespace sim {

Event::Event(int64_t ms, std::string_view name)
    : text_("{\"t\":" + std::to_string(ms) + ",\"event\":" + JsonQuote(name)) {}

Event& Event::Text(std::string_view key, std::string_view text) {
  // The comma can come first because the constructor has already written two fields.
  text_.append(",").append(JsonQuote(key)).append(":").append(JsonQuote(text));
  return *this;
}

Event& Event::Number(std::string_view key, uint64_t number) {
  text_.append(",").append(JsonQuote(key)).append(":").append(std::to_string(number));
  return *this;
}

Event& Event::Flag(std::string_view key, bool flag) {
  text_.append(",").append(JsonQuote(key)).append(":").append(flag ? "true" : "false");
  return *this;
}

Result<void, FileError> EventLog::Open(const std::string& path) {
  // The clock restarts before the path is looked at, so Now counts from Open even when no file is
  // made.
  start_ = std::chrono::steady_clock::now();
  if (path.empty()) return {};
  Result<std::FILE*, FileError> file = CreateNewStream(path);
  if (!file) return file.failure();
  file_ = file.value();
  return {};
}

void EventLog::Close() {
  if (file_ != nullptr) (void)std::fclose(file_);
  file_ = nullptr;
}

int64_t EventLog::Now() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start_)
      .count();
}

void EventLog::Write(const Event& event) {
  if (file_ == nullptr) return;
  const std::string line = event.Line();
  // A full disk must not stop the printer; the log is a convenience.
  (void)std::fwrite(line.data(), 1, line.size(), file_);
  (void)std::fflush(file_);
}

}  // namespace sim
