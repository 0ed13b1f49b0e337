// --trace: every byte the link sends and receives, for a technician reading what went over the
// wire. Lines starting with '#' say what was traced (tool, port, file) and how each link ended.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "link/port_link.h"

// "12.345 > 1D 7E 04  .~.": milliseconds since the trace began, '>' sent or '<' received, the
// bytes in hex, then as text (printable ASCII as itself, anything else as '.'), the text column
// where it would be after kTraceLineBytes bytes. A line holds at most kTraceLineBytes bytes and
// ends in '\n'; a longer chunk takes several, each with the chunk's time and direction.
inline constexpr size_t kTraceLineBytes = 32;
std::string FormatTraceLines(std::chrono::nanoseconds sinceStart, PortDirection direction,
                             const uint8_t* data, size_t length);

// "closed", "the printer hung up, closed", ...
std::string_view PortEndingText(PortEnding ending);

// Taps the link while it lives.
class PortTraceFile {
 public:
  PortTraceFile() = default;
  ~PortTraceFile();
  PortTraceFile(const PortTraceFile&) = delete;
  PortTraceFile& operator=(const PortTraceFile&) = delete;

  // Creates or truncates path and installs the taps; false with the system's reason when the file
  // cannot be opened for writing.
  bool Open(const std::string& path, std::string* error);

  bool IsOpen() const { return file_ != nullptr; }

  // Writes "# name: value", for what the trace is of; nothing while no file is open.
  void Note(std::string_view name, std::string_view value);

 private:
  std::FILE* file_ = nullptr;
};
