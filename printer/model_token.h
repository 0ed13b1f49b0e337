// Reading the printer's identification replies: the first reply's forms, the model token and the
// firmware version in it, and the length announcement of the marker protocol. Pure functions.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The text a marked firmware file carries, and a printer that takes marked images answers the
// marker query with: the file side and the printer side must agree on it.
inline constexpr std::string_view kFileMarker = "Qox";

enum class FirstReply {
  Accepted,
  Refused,
  // Three bytes: accepted unless one further read of a byte fails outright.
  AcceptedUnlessExtraReadFails,
};

// count: what PortRead returned for a request of 4 bytes; bytes: the buffer it read into.
FirstReply ClassifyFirstReply(int32_t count, std::span<const uint8_t, 4> bytes);

// The bytes a read delivered: none for 0 or a failed read, never more than the buffer holds.
std::span<const uint8_t> ReceivedBytes(std::span<const uint8_t> buffer, int32_t count);

// What a wireless module probe's read returned, and the bytes it received.
struct ProbeReply {
  int32_t count = 0;
  std::vector<uint8_t> bytes;
};

// The first word of a model reply: leading whitespace skipped, ending at whitespace or a zero
// byte.
std::string ModelToken(std::span<const uint8_t> reply);

// Whether a reply's first word is a model token at all: one or more bytes of printable ASCII.
// Line noise, or a device that is not a printer, can answer the exchange; every reader of the
// token (identification, the jobs, the scan) names no model and no recovery mode for anything else.
bool IsModelToken(std::string_view token);

// The firmware version after the first "V" of the token: up to three characters read as a
// signed decimal number, 0 when no digit follows. nullopt when the token holds no "V", or is no
// model token.
std::optional<int> VersionNumber(std::string_view token);

// The length announcement for a marked file of fileLength bytes, or nullopt when the announced
// length (fileLength - 12) does not fit its three bytes.
std::optional<std::array<uint8_t, 12>> LengthAnnouncement(int64_t fileLength);
