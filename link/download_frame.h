// The download frame, the one wire format the tool and the printer share:
//   1D 7E, mode byte, payload length (24 bits, most significant byte first), payload,
//   exclusive OR of the payload bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace frame {

inline constexpr uint8_t kHead0 = 0x1D;
inline constexpr uint8_t kHead1 = 0x7E;
inline constexpr size_t kHeadSize = 6;  // 1D 7E mode len2 len1 len0
inline constexpr size_t kTailSize = 1;  // checksum
inline constexpr uint32_t kMaxLength = 0xFFFFFF;

constexpr uint8_t Checksum(const uint8_t* data, size_t length) {
  uint8_t sum = 0;
  for (size_t i = 0; i < length; ++i) sum = static_cast<uint8_t>(sum ^ data[i]);
  return sum;
}

}  // namespace frame
