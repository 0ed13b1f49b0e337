#include "sim/font_arrival.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <tuple>

#include "fonts/catalogue.h"
#include "fonts/font_payload.h"
#include "link/download_frame.h"
#include "printer/identify_result.h"

namespace sim {
namespace {

constexpr int kLastFamily = 9;

size_t DifferingSlots(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  size_t differing = 0;
  for (size_t at = 0; at < a.size(); at += kGlyphSlotBytes) {
    const size_t n = std::min(kGlyphSlotBytes, a.size() - at);
    if (std::memcmp(a.data() + at, b.data() + at, n) != 0) ++differing;
  }
  return differing;
}

// Whether payload is image scrambled with some key: every zero byte of the image stays zero, and
// each other byte is exclusive-ORed with the key byte of its position modulo 7 (coming out zero
// where it equals that byte).
bool ScrambledWithSomeKey(std::span<const uint8_t> payload, std::span<const uint8_t> image) {
  std::array<std::optional<uint8_t>, std::tuple_size_v<FontScrambleKey>> key;
  for (size_t i = 0; i < payload.size(); ++i) {
    const uint8_t plain = image[i];
    const uint8_t sent = payload[i];
    if (plain == 0 || sent == 0) {
      if (sent != 0) return false;
      continue;
    }
    std::optional<uint8_t>& k = key[i % key.size()];
    if (!k) k = static_cast<uint8_t>(plain ^ sent);
    if (*k != (plain ^ sent)) return false;
  }
  // A byte that came out zero was its key byte.
  for (size_t i = 0; i < payload.size(); ++i) {
    const std::optional<uint8_t>& k = key[i % key.size()];
    if (image[i] != 0 && payload[i] == 0 && k && *k != image[i]) return false;
  }
  return true;
}

std::string ImageName(const FontFamilyEntry& entry) {
  std::string name(FontImageOf(entry.image).name);
  if (entry.secondImage) name += "+" + std::string(FontImageOf(*entry.secondImage).name);
  return name;
}

}  // namespace

bool IsFontMode(uint8_t mode) {
  return mode == frame::ModeByte(kFontJob, kFontBaseFirstGroup) ||
         mode == frame::ModeByte(kFontJob, kFontBaseSecondGroup);
}

FontArrival RecognizeFont(std::span<const uint8_t> payload,
                          const std::optional<FontScrambleKey>& key) {
  FontArrival best;
  best.slots = (payload.size() + kGlyphSlotBytes - 1) / kGlyphSlotBytes;
  best.differingSlots = best.slots + 1;
  const auto consider = [&](const FontFamilyEntry& entry, const FontPayload& candidate,
                            bool scrambled) {
    const size_t differing = DifferingSlots(payload, candidate.bytes());
    if (differing >= best.differingSlots) return;
    best.family = entry.family;
    best.image = ImageName(entry);
    best.scrambled = scrambled;
    best.differingSlots = differing;
  };
  for (int family = 1; family <= kLastFamily; ++family) {
    const FontFamilyEntry* entry = FontFamilyEntryOf(family);
    if (entry == nullptr || entry->payloadSize != payload.size()) continue;
    consider(*entry, FontPayload::Stored(*entry), false);
    if (key && entry->scrambledForModels3And18) {
      consider(*entry, FontPayload::Scrambled(*entry, *key), true);
    }
  }
  if (best.family == 0) best.differingSlots = best.slots;
  if (best.differingSlots == 0) return best;
  // A payload scrambled for the printers that take it scrambled, but with a key the printer does
  // not hold, is named for what it is rather than for the image it happens to differ least from.
  for (int family = 1; family <= kLastFamily; ++family) {
    const FontFamilyEntry* entry = FontFamilyEntryOf(family);
    if (entry == nullptr || entry->payloadSize != payload.size() ||
        !entry->scrambledForModels3And18) {
      continue;
    }
    const FontPayload stored = FontPayload::Stored(*entry);
    if (!ScrambledWithSomeKey(payload, stored.bytes())) continue;
    best.family = entry->family;
    best.image = ImageName(*entry);
    best.scrambled = false;
    best.otherKey = true;
    best.differingSlots =
        key ? DifferingSlots(payload, FontPayload::Scrambled(*entry, *key).bytes())
            : DifferingSlots(payload, stored.bytes());
    break;
  }
  return best;
}

}  // namespace sim
