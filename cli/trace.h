// --trace: every byte the link sends and receives, one line per chunk, for a technician reading
// what went over the wire.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "link/port_link.h"

// "12.345 > 1D 7E 04": milliseconds since the trace began, '>' sent or '<' received, the bytes.
std::string FormatTraceLine(std::chrono::nanoseconds sinceStart, PortDirection direction,
                            const uint8_t* data, size_t length);

// Taps the link while it lives.
class PortTraceFile {
 public:
  PortTraceFile() = default;
  ~PortTraceFile();
  PortTraceFile(const PortTraceFile&) = delete;
  PortTraceFile& operator=(const PortTraceFile&) = delete;

  // Creates or truncates path and installs the tap; false with the system's reason when the file
  // cannot be opened for writing.
  bool Open(const std::string& path, std::string* error);

 private:
  std::FILE* file_ = nullptr;
};
