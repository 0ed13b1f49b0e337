/*
 * Turns the raw bytes of a printer's replies into an acceptance, a token and a version, and builds
 * the length announcement going the other way. ReceivedBytes cuts a read buffer to what arrived,
 * ModelToken takes its first word, and VersionNumber reads only words that pass IsModelToken. No
 * state is kept between calls.
 */
#include "printer/model_token.h"

#include <algorithm>

#include "printer/printer_commands.h"

namespace {

// A zero byte is not blank, so a reply that starts with one yields an empty token.
bool IsBlank(uint8_t c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

FirstReply ClassifyFirstReply(int32_t count, std::span<const uint8_t, 4> bytes) {
  switch (count) {
    case 4: {
      constexpr std::array<uint8_t, 4> kReady{0x3B, 0x31, 0x00, 0x20};
      return std::equal(kReady.begin(), kReady.end(), bytes.begin()) ? FirstReply::Accepted
                                                                     : FirstReply::Refused;
    }
    case 3:
      return FirstReply::AcceptedUnlessExtraReadFails;
    case 2:
    case 1:
      // A short reply is judged by its first byte alone; the second may hold anything.
      return bytes[0] == 0x20 ? FirstReply::Accepted : FirstReply::Refused;
    default:
      return FirstReply::Refused;
  }
}

std::span<const uint8_t> ReceivedBytes(std::span<const uint8_t> buffer, int32_t count) {
  // Tested before the cast: -1 as size_t would be huge and let the whole buffer through.
  if (count <= 0) return {};
  return buffer.first(std::min(buffer.size(), static_cast<size_t>(count)));
}

std::string ModelToken(std::span<const uint8_t> reply) {
  auto it = std::find_if_not(reply.begin(), reply.end(), IsBlank);
  const auto end = std::find_if(it, reply.end(), [](uint8_t c) { return c == 0 || IsBlank(c); });
  return std::string(it, end);
}

bool IsModelToken(std::string_view token) {
  // Bytes from 0x80 up fail whether char is signed or not.
  return !token.empty() && std::ranges::all_of(token, [](char c) { return c > ' ' && c < 0x7F; });
}

std::optional<int> VersionNumber(std::string_view token) {
  if (!IsModelToken(token)) return std::nullopt;
  const size_t v = token.find('V');
  if (v == std::string_view::npos) return std::nullopt;
  const std::string_view digits = token.substr(v + 1, 3);
  size_t i = 0;
  bool negative = false;
  // A sign uses up one of the three characters, so "-12B" reads as -12.
  if (i < digits.size() && (digits[i] == '+' || digits[i] == '-')) negative = digits[i++] == '-';
  int value = 0;
  for (; i < digits.size() && digits[i] >= '0' && digits[i] <= '9'; ++i) {
    value = value * 10 + (digits[i] - '0');
  }
  return negative ? -value : value;
}

std::optional<std::array<uint8_t, 12>> LengthAnnouncement(int64_t fileLength) {
  const int64_t length = fileLength - printer_wire::kMarkerLengthAdjust;
  if (length < 0 || length > 0xFFFFFF) return std::nullopt;
  std::array<uint8_t, 12> announcement{};
  std::copy(printer_wire::kLengthAnnouncementHead.begin(),
            printer_wire::kLengthAnnouncementHead.end(), announcement.begin());
  announcement[8] = static_cast<uint8_t>(length & 0xFF);
  announcement[9] = static_cast<uint8_t>((length >> 8) & 0xFF);
  announcement[10] = static_cast<uint8_t>((length >> 16) & 0xFF);
  announcement[11] = 0x00;
  return announcement;
}
