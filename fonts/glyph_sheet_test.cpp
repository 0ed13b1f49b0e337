#include "fonts/glyph_sheet.h"

#include <gtest/gtest.h>

#include <vector>

#include "fonts/catalogue.h"
#include "fonts/glyph_lookup.h"
#include "testing/png_reader.h"

namespace {

// An image of 100 slots with glyphs in slots 0 and 33 only: two rows of the sheet, the blank
// tail left out.
TEST(GlyphSheet, GlyphsLandInTheirCellsAndTheBlankTailIsLeftOut) {
  std::vector<uint8_t> image(100 * kGlyphSlotBytes + 48, 0);
  for (size_t i = 0; i < kGlyphSlotBytes; ++i) {
    image[i] = static_cast<uint8_t>(0x81 + i);                                         // slot 0
    image[33 * kGlyphSlotBytes + i] = static_cast<uint8_t>(i % 3 == 0 ? 0xF0 : 0x0F);  // slot 33
  }
  const testing_support::Picture sheet = testing_support::ReadGreyPng(GlyphSheetPng(image));
  ASSERT_EQ(sheet.error, "");
  EXPECT_EQ(sheet.height, 2 * 27 + 1u);
  EXPECT_GE(sheet.width, GlyphSheetOrigin(kSheetGlyphsPerRow - 1).x + 24);

  for (const uint32_t slot : {0u, 1u, 33u, 40u}) {
    const std::span<const uint8_t> glyph =
        std::span(image).subspan(slot * kGlyphSlotBytes, kGlyphSlotBytes);
    const SheetPoint origin = GlyphSheetOrigin(slot);
    for (uint32_t row = 0; row < kGlyphRows; ++row) {
      for (uint32_t column = 0; column < 24; ++column) {
        ASSERT_EQ(sheet.At(origin.x + column, origin.y + row),
                  GlyphDot(glyph, row, column) ? 0 : 255)
            << "slot " << slot << " row " << row << " column " << column;
      }
    }
    // The cell's frame is neither a dot nor paper.
    const uint8_t frame = sheet.At(origin.x - 2, origin.y - 2);
    EXPECT_TRUE(frame > 0 && frame < 255) << "slot " << slot;
  }

  // Each row's label: some dots left of the first cell, on white.
  for (const uint32_t slot : {0u, kSheetGlyphsPerRow}) {
    const SheetPoint origin = GlyphSheetOrigin(slot);
    int dots = 0;
    for (uint32_t y = origin.y; y < origin.y + 24; ++y) {
      for (uint32_t x = 0; x + 2 < origin.x; ++x) dots += sheet.At(x, y) == 0;
    }
    EXPECT_GT(dots, 0) << "row of slot " << slot;
  }
}

}  // namespace
