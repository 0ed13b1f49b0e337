// The download frame, the one wire format the tool and the printer share:
//   1D 7E, mode byte, payload length (24 bits, most significant byte first), payload,
//   exclusive OR of the payload bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// The kind of job a download belongs to. With the mode base the printer's identification gives,
// it makes the frame's mode byte.
enum JobKind : int32_t {
  kFirmwareJob = 4,
  kFontJob = 5,
  kWirelessModuleJob = 13,
};

namespace frame {

inline constexpr uint8_t kHead0 = 0x1D;
inline constexpr uint8_t kHead1 = 0x7E;
inline constexpr size_t kHeadSize = 6;  // 1D 7E mode len2 len1 len0
inline constexpr size_t kTailSize = 1;  // checksum
// What a frame adds to its payload.
inline constexpr size_t kOverhead = kHeadSize + kTailSize;
inline constexpr uint32_t kMaxLength = 0xFFFFFF;
// The mode byte of a wireless module's firmware, whatever the mode base.
inline constexpr uint8_t kWirelessModuleMode = 0x28;

constexpr uint8_t Checksum(const uint8_t* data, size_t length) {
  uint8_t sum = 0;
  for (size_t i = 0; i < length; ++i) sum = static_cast<uint8_t>(sum ^ data[i]);
  return sum;
}

// The wireless module takes a fixed mode byte; firmware and font mode bases already carry the bits
// of their job kind, so the OR leaves them as they are. Here in the header, since the simulated
// printer tells the kinds of frame apart by it.
constexpr uint8_t ModeByte(int32_t jobKind, int32_t modeBase) {
  if (jobKind == kWirelessModuleJob) return kWirelessModuleMode;
  return static_cast<uint8_t>((modeBase | jobKind) & 0xFF);
}

// The whole frame around payload. The caller keeps payload.size() within kMaxLength: a longer one
// would not fit the length field.
std::vector<uint8_t> Build(uint8_t mode, std::span<const uint8_t> payload);

// What the raw form sends for an image of at least kRawMinimum bytes: the image from its ninth
// byte on, then its last 8 bytes once more, as many bytes as the image has; nothing for a shorter
// one.
inline constexpr size_t kRawMinimum = 8;
std::vector<uint8_t> BuildRaw(std::span<const uint8_t> image);

// The block a transfer writes at a time, by the first three letters of the port name compared
// exactly: 1024 bytes (2048 raw) for COM, LPT and USB, and for a serial device named by its path
// (IsDevicePath), 512 for anything else ("TCP/IP", an address).
size_t BlockSize(std::string_view portName, bool raw);

}  // namespace frame
