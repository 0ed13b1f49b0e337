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
#include "util/private_files.h"

// "12.345 > 1D 7E 04  .~.": milliseconds since the trace began, '>' sent or '<' received, the
// bytes in hex, then as text (printable ASCII as itself, anything else as '.'), the text column
// where it would be after kTraceLineBytes bytes. A line holds at most kTraceLineBytes bytes and
// ends in '\n'; a longer chunk takes several, each with the chunk's time and direction. Bytes the
// link withholds (data null) are one line with their count: "12.345 > (512 bytes not traced)".
inline constexpr size_t kTraceLineBytes = 32;
std::string FormatTraceLines(std::chrono::nanoseconds sinceStart, PortDirection direction,
                             const uint8_t* data, size_t length);

// "closed", "the printer hung up, closed", ...
std::string_view PortEndingText(PortEnding ending);

// Taps a link while it lives.
class PortTraceFile {
 public:
  PortTraceFile() = default;
  ~PortTraceFile();
  PortTraceFile(const PortTraceFile&) = delete;
  PortTraceFile& operator=(const PortTraceFile&) = delete;

  // Creates path, a new file private to the user; fails as CreateNewFile does when anything
  // already has the name (a file, a link) or the file cannot be made.
  Result<void, FileError> Open(const std::string& path);
  // Installs the taps on link, which must outlive this trace; nothing while no file is open.
  void Attach(PortLink& link);

  bool IsOpen() const { return file_ != nullptr; }

  // Writes "# name: value", for what the trace is of; nothing while no file is open.
  void Note(std::string_view name, std::string_view value);

 private:
  std::FILE* file_ = nullptr;
  PortLink* link_ = nullptr;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};
