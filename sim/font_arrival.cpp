#include "sim/font_arrival.h"

#include <algorithm>
#include <cstring>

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
  return best;
}

}  // namespace sim
