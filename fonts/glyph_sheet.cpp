#include "fonts/glyph_sheet.h"

#include <algorithm>
#include <array>
#include <string>

#include "fonts/catalogue.h"
#include "fonts/glyph_lookup.h"
#include "util/png.h"

namespace {

constexpr uint8_t kWhite = 255;
constexpr uint8_t kBlack = 0;
constexpr uint8_t kGrid = 176;

// A cell: a grid line, a white dot of margin, the 24 dots, a white dot of margin; the next cell's
// grid line follows, and one more closes the last cell.
constexpr uint32_t kMargin = 1;
constexpr uint32_t kPitch = 1 + kMargin + kGlyphRows + kMargin;

// The slot numbers, in digits of 3 x 5 dots drawn 2 x 2 screen dots a dot, right-aligned in a
// column wide enough for five digits (the largest image has 20,138 slots).
constexpr uint32_t kDigitScale = 2;
constexpr uint32_t kDigitWidth = 3 * kDigitScale;
constexpr uint32_t kDigitHeight = 5 * kDigitScale;
constexpr uint32_t kDigitAdvance = kDigitWidth + kDigitScale;
constexpr uint32_t kLabelDigits = 5;
constexpr uint32_t kLabelMargin = 4;
constexpr uint32_t kLabelWidth = kLabelMargin + kLabelDigits * kDigitAdvance + kLabelMargin;
constexpr uint32_t kLabelTop = (kPitch - kDigitHeight) / 2;

// Each digit's five rows of three dots, the leftmost dot in bit 2.
constexpr std::array<std::array<uint8_t, 5>, 10> kDigits{{
    {7, 5, 5, 5, 7},  // 0
    {2, 6, 2, 2, 7},  // 1
    {7, 1, 7, 4, 7},  // 2
    {7, 1, 7, 1, 7},  // 3
    {5, 5, 7, 1, 1},  // 4
    {7, 4, 7, 1, 7},  // 5
    {7, 4, 7, 5, 7},  // 6
    {7, 1, 2, 2, 2},  // 7
    {7, 5, 7, 5, 7},  // 8
    {7, 5, 7, 1, 7},  // 9
}};

constexpr uint32_t kSheetWidth = kLabelWidth + kSheetGlyphsPerRow * kPitch + 1;

// One screen row of the label of the sheet row that starts with slot; y counts from the top of
// the sheet row.
void DrawLabel(std::span<uint8_t> line, uint32_t slot, uint32_t y) {
  if (y < kLabelTop || y >= kLabelTop + kDigitHeight) return;
  const uint32_t digitRow = (y - kLabelTop) / kDigitScale;
  const std::string digits = std::to_string(slot);
  uint32_t x = kLabelWidth - kLabelMargin - static_cast<uint32_t>(digits.size()) * kDigitAdvance;
  for (const char digit : digits) {
    const uint8_t bits = kDigits[static_cast<size_t>(digit - '0')][digitRow];
    for (uint32_t column = 0; column < kDigitWidth; ++column) {
      if ((bits >> (2 - column / kDigitScale) & 1) != 0) line[x + column] = kBlack;
    }
    x += kDigitAdvance;
  }
}

}  // namespace

SheetPoint GlyphSheetOrigin(uint32_t slot) {
  return {kLabelWidth + (slot % kSheetGlyphsPerRow) * kPitch + 1 + kMargin,
          (slot / kSheetGlyphsPerRow) * kPitch + 1 + kMargin};
}

std::vector<uint8_t> GlyphSheetPng(std::span<const uint8_t> image) {
  const auto slotCount = static_cast<uint32_t>(image.size() / kGlyphSlotBytes);
  const auto glyphOf = [&](uint32_t slot) {
    return image.subspan(size_t{slot} * kGlyphSlotBytes, kGlyphSlotBytes);
  };
  uint32_t shown = slotCount;  // through the last glyph that is not blank
  while (shown > 0 && std::ranges::all_of(glyphOf(shown - 1), [](uint8_t b) { return b == 0; })) {
    --shown;
  }
  const uint32_t rows = (shown + kSheetGlyphsPerRow - 1) / kSheetGlyphsPerRow;

  PngWriter png(kSheetWidth, rows * kPitch + 1);
  std::vector<uint8_t> line(kSheetWidth);
  for (uint32_t row = 0; row < rows; ++row) {
    const uint32_t first = row * kSheetGlyphsPerRow;
    for (uint32_t y = 0; y < kPitch; ++y) {
      std::fill(line.begin(), line.end(), kWhite);
      DrawLabel(line, first, y);
      for (uint32_t column = 0; column < kSheetGlyphsPerRow; ++column) {
        const uint32_t left = kLabelWidth + column * kPitch;
        if (y == 0) {
          std::fill_n(line.begin() + left, kPitch + 1, kGrid);
          continue;
        }
        line[left] = kGrid;
        line[left + kPitch] = kGrid;
        const uint32_t dotRow = y - 1 - kMargin;
        const uint32_t slot = first + column;
        if (dotRow >= kGlyphRows || slot >= shown) continue;
        const std::span<const uint8_t> glyph = glyphOf(slot);
        for (uint32_t dot = 0; dot < kGlyphRowBytes * 8; ++dot) {
          if (GlyphDot(glyph, dotRow, dot)) line[left + 1 + kMargin + dot] = kBlack;
        }
      }
      png.AddRow(line);
    }
  }
  std::fill(line.begin(), line.end(), kWhite);
  std::fill(line.begin() + kLabelWidth, line.end(), kGrid);
  png.AddRow(line);
  return png.Finish();
}
