// What the simulated printer keeps of a run for whoever runs it: the event stream, every byte
// received, and each decoded payload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "sim/event_log.h"

namespace sim {

struct Options;

class Recording {
 public:
  Recording() = default;
  ~Recording() { Close(); }
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;

  // Opens what the options ask for: the events, the record and the payload folder, in that
  // order. False with a reason; what was opened stays open until Close.
  bool Open(const Options& options, std::string* error);
  void Close();

  EventLog& events() { return events_; }

  // Bytes from the peer: into the record and a "bytes" event.
  void Received(const uint8_t* data, size_t size);
  // Saves a frame's payload as frame-N.bin when the options ask for it, and adds to the frame's
  // event where (saved) or why not (save_error).
  void SavePayload(const std::vector<uint8_t>& payload, Event& event);

 private:
  EventLog events_;
  std::FILE* record_ = nullptr;
  std::string payloadDir_;
  size_t savedFrames_ = 0;
};

}  // namespace sim
