// The simulated font printer's view of what arrives: which payload of the catalogue, scrambled or
// not, and how many of its glyph slots are not the catalogue's.
#include "sim/font_arrival.h"

#include <gtest/gtest.h>

#include <vector>

#include "fonts/catalogue.h"
#include "link/download_frame.h"
#include "printer/identify_result.h"

namespace sim {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr FontScrambleKey kKey{0x0F, 0xF0, 0x55, 0xAA, 0x01, 0x80, 0x3C};

Bytes Of(FontImageId id) {
  const auto bytes = FontImageOf(id).bytes;
  return {bytes.begin(), bytes.end()};
}

TEST(FontArrival, FontFramesAreThoseOfTheFontModeBases) {
  EXPECT_TRUE(IsFontMode(frame::ModeByte(kFontJob, kFontBaseFirstGroup)));
  EXPECT_TRUE(IsFontMode(frame::ModeByte(kFontJob, kFontBaseSecondGroup)));
  for (const int other : {0x64, 0x74, 0x84, 0x28, 0x05, 0x00}) {
    EXPECT_FALSE(IsFontMode(static_cast<uint8_t>(other))) << other;
  }
}

TEST(FontArrival, NamesThePayloadAndCountsTheGlyphSlotsThatDiffer) {
  Bytes korean3 = Of(FontImageId::Korean3);
  korean3[72 * 100 + 5] ^= 0x10;  // one dot of slot 100
  korean3.back() ^= 0x01;         // the last slot
  Bytes combined = Of(FontImageId::Gb2312);
  const Bytes korean = Of(FontImageId::Korean);
  combined.insert(combined.end(), korean.begin(), korean.end());
  const Bytes korean2Scrambled = ScrambleFontImage(Of(FontImageId::Korean2), kKey);

  const struct {
    std::string name;
    Bytes payload;
    std::optional<FontScrambleKey> key;
    int family;
    std::string image;
    bool scrambled;
    bool match;
  } cases[] = {
      {"stored", Of(FontImageId::Korean), kKey, 3, "FONT_KOREAN", false, true},
      {"same size, other image", Of(FontImageId::Korean24Col), kKey, 7, "FONT_KOREAN_24COL", false,
       true},
      {"scrambled", korean2Scrambled, kKey, 6, "FONT_KOREAN2", true, true},
      {"code 8", combined, kKey, 8, "FONT_GB2312+FONT_KOREAN", false, true},
      {"two slots changed", korean3, {}, 9, "FONT_KOREAN3", false, false},
      {"no payload of its size", Bytes(100, 1), kKey, 0, "", false, false},
  };
  for (const auto& c : cases) {
    const FontArrival arrival = RecognizeFont(c.payload, c.key);
    EXPECT_EQ(arrival.family, c.family) << c.name;
    EXPECT_EQ(arrival.image, c.image) << c.name;
    EXPECT_EQ(arrival.scrambled, c.scrambled) << c.name;
    EXPECT_EQ(arrival.slots, (c.payload.size() + 71) / 72) << c.name;
    EXPECT_EQ(arrival.differingSlots == 0, c.match) << c.name;
  }
  EXPECT_EQ(RecognizeFont(korean3, {}).differingSlots, 2u);

  // Scrambled with a key the printer lacks, or with another than its own, the payload is named for
  // the image it is, not for the image of its size it happens to differ least from.
  constexpr FontScrambleKey kOtherKey{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
  for (const std::optional<FontScrambleKey>& printerKey :
       {std::optional<FontScrambleKey>{}, std::optional<FontScrambleKey>{kOtherKey}}) {
    const FontArrival other = RecognizeFont(korean2Scrambled, printerKey);
    EXPECT_EQ(other.image, "FONT_KOREAN2");
    EXPECT_FALSE(other.scrambled);
    EXPECT_TRUE(other.otherKey);
    EXPECT_GT(other.differingSlots, 0u);
  }
  // Damage is no key: a scrambled image with a changed dot is still the nearest image's, differing.
  Bytes damaged = korean2Scrambled;
  damaged[72 * 200 + 3] ^= 0x40;
  EXPECT_FALSE(RecognizeFont(damaged, kOtherKey).otherKey);
}

}  // namespace
}  // namespace sim
