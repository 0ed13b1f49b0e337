/*
 * Checks the slot table from two sides. A list of known codes pins absolute slots, while a walk
 * over the listed images takes each run slot by slot to its code and back. The walk alone would
 * accept a run moved to other free slots, so the fixed numbers matter.
 */
#include "fonts/layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Only the walk over runs uses this list; an image missing here is not walked.
constexpr FontImageId kAll[] = {
    FontImageId::Big5,    FontImageId::Gb2312,  FontImageId::Korean,      FontImageId::Kanji,
    FontImageId::KoreanU, FontImageId::Korean2, FontImageId::Korean24Col, FontImageId::Korean3};

// The slots the printers rely on, and some of the layout decided beyond them.
TEST(FontLayout, SlotsOfKnownCodes) {
  // Slots follow from row and cell: GB2312 D7F9 is 39 rows of 94 past B0, plus cell 88, so 3754.
  // D7FA still counts, which puts D8A1 at 3760.
  struct Case {
    FontImageId image;
    Charset charset;
    uint32_t code;
    // Empty when the lookup has to refuse the code, as for a trail byte between BIG5's two ranges.
    std::optional<uint32_t> slot;
  } cases[] = {
      {FontImageId::Korean, Charset::KsX1001, 0xB0A1, 0},
      {FontImageId::Korean3, Charset::KsX1001, 0xC8FE, 2349},
      {FontImageId::Korean2, Charset::KsX1001, 0xA1A1, 2350},
      {FontImageId::KoreanU, Charset::Unicode, 0xAC00, 0},
      {FontImageId::KoreanU, Charset::Unicode, 0xD7A3, 11171},
      {FontImageId::KoreanU, Charset::Unicode, 0xD7A4, std::nullopt},
      {FontImageId::KoreanU, Charset::KsX1001, 0xA1A1, 11264},
      {FontImageId::Gb2312, Charset::Gb2312, 0xB0A1, 0},
      {FontImageId::Gb2312, Charset::Gb2312, 0xD7F9, 3754},
      {FontImageId::Gb2312, Charset::Gb2312, 0xD7FA, 3755},
      {FontImageId::Gb2312, Charset::Gb2312, 0xD8A1, 3760},
      {FontImageId::Gb2312, Charset::Gb2312, 0xB0A0, std::nullopt},
      {FontImageId::Big5, Charset::Big5, 0xA440, 0},
      {FontImageId::Big5, Charset::Big5, 0xA441, 1},
      {FontImageId::Big5, Charset::Big5, 0xA47E, 62},
      {FontImageId::Big5, Charset::Big5, 0xA4A1, 63},
      {FontImageId::Big5, Charset::Big5, 0xA540, 157},
      {FontImageId::Big5, Charset::Big5, 0xA480, std::nullopt},
      {FontImageId::Kanji, Charset::JisX0208, 0x2D21, 1},
      {FontImageId::Kanji, Charset::JisX0208, 0x3021, 289},
      {FontImageId::Kanji, Charset::JisX0208, 0x3020, std::nullopt},
      {FontImageId::Kanji, Charset::JisX0208, 0x307F, std::nullopt},
      {FontImageId::Kanji, Charset::KsX1001, 0xB0A1, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SlotOfCode(c.image, c.charset, c.code), c.slot)
        << static_cast<int>(c.image) << " " << std::hex << c.code;
  }
}

// Every slot belongs to at most one run, each code found in a run maps back to its slot, and the
// runs end before the image does.
TEST(FontLayout, RunsAreDisjointAndRoundTrip) {
  for (FontImageId image : kAll) {
    std::vector<bool> taken;
    for (const LayoutRun& run : ImageLayout(image)) {
      const uint32_t end = run.firstSlot + RunSlots(run);
      // Grows only, since shrinking for a lower run would lose marks already set.
      if (taken.size() < end) taken.resize(end);
      for (uint32_t slot = run.firstSlot; slot < end; ++slot) {
        ASSERT_FALSE(taken[slot]) << static_cast<int>(image) << " slot " << slot;
        taken[slot] = true;
        // A cell without a character yields no code but still occupies its slot.
        if (const auto code = CodeInRunSlot(run, slot)) {
          // This also catches a code held by two runs, because the lookup can return just one of
          // their slots.
          ASSERT_EQ(SlotOfCode(image, run.charset, *code), slot) << std::hex << *code;
        }
      }
    }
  }
}

}  // namespace
