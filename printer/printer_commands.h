// The identification commands the tool sends and the printer answers: a wire format the tool and
// the simulated printer share, so both sides spell every byte from here.
#pragma once

#include <array>
#include <cstdint>

namespace printer_wire {

inline constexpr std::array<uint8_t, 6> kIdentify{0x1B, 0x3D, 0x01, 0x1D, 0x49, 0x01};
inline constexpr std::array<uint8_t, 3> kModelQuery{0x1D, 0x49, 0x44};

// The marker protocol of marked images. Every command starts with the same seven bytes and a step
// byte.
inline constexpr std::array<uint8_t, 12> kMarkerQuery{0x1F, 0x1B, 0x1F, 0x00, 0x00, 0x01,
                                                      0xF0, 0x00, 'Q',  'o',  'x',  0x15};
// Followed by the three low bytes of the length (least significant first) and 00.
inline constexpr std::array<uint8_t, 8> kLengthAnnouncementHead{0x1F, 0x1B, 0x1F, 0x00,
                                                                0x00, 0x01, 0xF0, 0x01};
inline constexpr std::array<uint8_t, 8> kMarkerStart{0x1F, 0x1B, 0x1F, 0x00,
                                                     0x00, 0x01, 0xF0, 0x02};
// A file's announced length leaves out this many bytes of it.
inline constexpr int64_t kMarkerLengthAdjust = 12;
// The answer to the length announcement that lets the image follow.
inline constexpr int32_t kLengthAnswerSize = 4;

inline constexpr std::array<uint8_t, 5> kBluetoothStateProbe{0x1B, 0x62, 0x74, 0x01, 0x56};
inline constexpr std::array<uint8_t, 4> kWifiProbeOn{0x1B, 0x5B, 0x4D, 0x01};
inline constexpr std::array<uint8_t, 4> kWifiProbeOff{0x1B, 0x5B, 0x4D, 0x00};

// Read sizes: the printer's replies are never longer than these.
inline constexpr int32_t kFirstReplySize = 4;
inline constexpr int32_t kModelReplySize = 18;
inline constexpr int32_t kBluetoothReplySize = 5;
inline constexpr int32_t kWifiReplySize = 8;
inline constexpr size_t kReplyBufferSize = 64;

}  // namespace printer_wire
