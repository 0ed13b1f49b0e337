#include "fonts/font_payload.h"

#include <algorithm>

FontPayload FontPayload::Stored(const FontFamilyEntry& entry) {
  const std::span<const uint8_t> first = FontImageOf(entry.image).bytes;
  if (!entry.secondImage) return FontPayload(first);
  const std::span<const uint8_t> second = FontImageOf(*entry.secondImage).bytes;
  std::vector<uint8_t> combined(first.size() + second.size());
  std::copy(second.begin(), second.end(), std::copy(first.begin(), first.end(), combined.begin()));
  return FontPayload(std::move(combined));
}

FontPayload FontPayload::Scrambled(const FontFamilyEntry& entry, const FontScrambleKey& key) {
  // A single image is stored in place, so the scrambled copy is the only one made.
  return FontPayload(ScrambleFontImage(Stored(entry).bytes(), key));
}
