// A picture of every glyph of a font image, so a technician can see what an image holds without a
// printer: the glyphs in slot order, 32 a row, each row headed by the slot number of its first.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

inline constexpr uint32_t kSheetGlyphsPerRow = 32;

struct SheetPoint {
  uint32_t x;
  uint32_t y;
};

// Where the top-left dot of slot's glyph lies on the sheet.
SheetPoint GlyphSheetOrigin(uint32_t slot);

// The sheet of image (72-byte glyph slots) as an 8-bit grey PNG file: printed dots black on
// white, a grey line around each glyph. It ends with the last row that holds a glyph: the blank
// tail of an image is left out.
std::vector<uint8_t> GlyphSheetPng(std::span<const uint8_t> image);
