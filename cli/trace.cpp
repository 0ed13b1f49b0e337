#include "cli/trace.h"

#include <cerrno>
#include <cstring>

std::string FormatTraceLine(std::chrono::nanoseconds sinceStart, PortDirection direction,
                            const uint8_t* data, size_t length) {
  char head[48];
  const long long micros =
      std::chrono::duration_cast<std::chrono::microseconds>(sinceStart).count();
  (void)std::snprintf(head, sizeof head, "%lld.%03lld %c", micros / 1000, micros % 1000,
                      direction == PortDirection::Sent ? '>' : '<');
  std::string line = head;
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (size_t i = 0; i < length; ++i) {
    line += ' ';
    line += kHex[data[i] >> 4];
    line += kHex[data[i] & 0x0F];
  }
  return line;
}

PortTraceFile::~PortTraceFile() {
  if (file_ == nullptr) return;
  SetPortTrace({});
  (void)std::fclose(file_);
}

bool PortTraceFile::Open(const std::string& path, std::string* error) {
  file_ = std::fopen(path.c_str(), "w");
  if (file_ == nullptr) {
    *error = std::strerror(errno);
    return false;
  }
  const auto start = std::chrono::steady_clock::now();
  SetPortTrace([file = file_, start](PortDirection direction, const uint8_t* data, size_t length) {
    const std::string line =
        FormatTraceLine(std::chrono::steady_clock::now() - start, direction, data, length);
    (void)std::fprintf(file, "%s\n", line.c_str());
    // A trace is read after something went wrong, possibly a crash: keep it on disk.
    (void)std::fflush(file);
  });
  return true;
}
