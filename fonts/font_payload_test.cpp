/*
 * Checks which font payloads point straight at the catalogue's image and which own a copy, and
 * that the copies hold the right bytes. The scramble itself is not pinned here: the expected bytes
 * come from ScrambleFontImage with the same key.
 */
#include "fonts/font_payload.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr FontScrambleKey kKey{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};

// Only the scrambled images and the combined payload of code 8 are copies; every other payload
// is the catalogue's image itself.
TEST(FontPayload, CopiesOnlyWhatItMustChange) {
  for (int family = 1; family <= 9; ++family) {
    const FontFamilyEntry& entry = *FontFamilyEntryOf(family);
    const std::span<const uint8_t> image = FontImageOf(entry.image).bytes;
    const FontPayload stored = FontPayload::Stored(entry);
    EXPECT_EQ(stored.bytes().size(), entry.payloadSize) << family;
    if (!entry.secondImage) {
      EXPECT_FALSE(stored.copied()) << family;
      // Equal addresses prove that nothing was copied, which equal contents could not.
      EXPECT_EQ(stored.bytes().data(), image.data()) << family;
    }
    if (!entry.scrambledForModels3And18) continue;
    const FontPayload scrambled = FontPayload::Scrambled(entry, kKey);
    EXPECT_TRUE(scrambled.copied()) << family;
    // Scrambling the first image alone is enough, as the flagged families 2, 4 and 6 have no
    // second one.
    EXPECT_TRUE(std::ranges::equal(scrambled.bytes(), ScrambleFontImage(image, kKey))) << family;
  }

  const FontPayload combined = FontPayload::Stored(*FontFamilyEntryOf(8));
  EXPECT_TRUE(combined.copied());
  const std::span<const uint8_t> gb2312 = FontImageOf(FontImageId::Gb2312).bytes;
  const std::span<const uint8_t> korean = FontImageOf(FontImageId::Korean).bytes;
  // Checked first, since first and subspan need at least 565,248 bytes to cut at the seam.
  ASSERT_EQ(combined.bytes().size(), 1'171'456u);
  EXPECT_TRUE(std::ranges::equal(combined.bytes().first(565'248), gb2312));
  EXPECT_TRUE(std::ranges::equal(combined.bytes().subspan(565'248), korean));
}

}  // namespace
