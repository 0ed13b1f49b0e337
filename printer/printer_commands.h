// The commands the tool sends and the printer answers: a wire format the tool and
// the simulated printer share, so both sides spell every byte from here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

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

// The test pattern: a title line, a rule of 42 "=", seven "TEST12" commands and a line feed. The
// printer prints it, then its self-test menu or a cut, whichever closing command follows.
inline constexpr size_t kPatternSize = 138;
constexpr std::array<uint8_t, kPatternSize> MakePattern() {
  std::array<uint8_t, kPatternSize> out{};
  size_t n = 0;
  auto put = [&](std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) out[n++] = b;
  };
  auto text = [&](const char* t) {
    while (*t != '\0') out[n++] = static_cast<uint8_t>(*t++);
  };
  put({0x1B, 0x40});
  text("PATTERN PRINT[ESC/POS]");
  put({0x1B, 0x64, 0x01});
  for (int i = 0; i < 42; ++i) put({'='});
  put({0x1B, 0x64, 0x01, 0x1B, 0x40});
  for (int i = 0; i < 7; ++i) {
    put({0x1B, 0x23});
    text("TEST12");
  }
  put({0x0D, 0x0A, 0x1B, 0x6B, 0xFF, 0x1B, 0x40, 0x0A});
  return out;
}
inline constexpr std::array<uint8_t, kPatternSize> kPattern = MakePattern();
inline constexpr std::array<uint8_t, 7> kPatternSelfMenu{0x1B, 0x23, 'M', 'E', 'N', 'U', '1'};
inline constexpr std::array<uint8_t, 4> kPatternCut{0x1D, 0x56, 0x42, 0x00};

}  // namespace printer_wire
