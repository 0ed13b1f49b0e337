// The simulator's event stream: one JSON object a line, flushed line by line so that a script
// following the file sees each event as it happens.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "util/private_files.h"
#include "util/result.h"

namespace sim {

// Builds one event: {"t":<ms>,"event":"<name>" and the fields added after it}.
class Event {
 public:
  Event(int64_t ms, std::string_view name);
  Event& Text(std::string_view key, std::string_view text);
  Event& Number(std::string_view key, uint64_t number);
  Event& Flag(std::string_view key, bool flag);
  std::string Line() const { return text_ + "}\n"; }

 private:
  std::string text_;
};

class EventLog {
 public:
  EventLog() = default;
  ~EventLog() { Close(); }
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  // Creates the file, new and private to the user, as the command makes its trace: nothing is
  // written through a link or over a file that was there. Without a path the log takes nothing.
  Result<void, FileError> Open(const std::string& path);
  void Close();

  // Milliseconds since Open.
  int64_t Now() const;
  void Write(const Event& event);

 private:
  std::FILE* file_ = nullptr;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace sim
