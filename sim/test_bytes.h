// Byte streams for the simulator's tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "link/download_frame.h"

namespace sim::test {

using Bytes = std::vector<uint8_t>;

inline Bytes Frame(uint8_t mode, const Bytes& payload, bool goodChecksum = true) {
  const auto length = static_cast<uint32_t>(payload.size());
  Bytes out = {frame::kHead0,
               frame::kHead1,
               mode,
               static_cast<uint8_t>(length >> 16),
               static_cast<uint8_t>(length >> 8),
               static_cast<uint8_t>(length)};
  out.insert(out.end(), payload.begin(), payload.end());
  const uint8_t sum = frame::Checksum(payload.data(), payload.size());
  out.push_back(goodChecksum ? sum : static_cast<uint8_t>(sum ^ 0x5A));
  return out;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Varied bytes without a frame head in them, so that they can stand anywhere in a stream.
inline Bytes Pattern(size_t size) {
  Bytes out(size);
  for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>('0' + i % 64);
  return out;
}

}  // namespace sim::test
