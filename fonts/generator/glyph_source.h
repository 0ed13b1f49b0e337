// The free fonts the images are drawn from, read with FreeType: the bitmap fonts (PCF) as they are,
// the outline font rasterised in black and white at the printer's 24 dots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fonts/layout.h"

// The generator stops at the first fault, naming what it could not draw; the build fails with it.
[[noreturn]] void Fail(const std::string& why);
// A character as the generator's messages name it: "KS X 1001 B0A1", "U+AC00".
std::string CodeName(Charset charset, uint32_t code);

// One glyph as the font draws it: dots counted from the pen origin on the baseline, x to the
// right, y upwards (the dot in bitmap row r covers the height from top - r - 1 to top - r).
struct Glyph {
  int left = 0;  // x of the bitmap's first column
  int top = 0;   // y of the top edge of the bitmap's first row
  int width = 0;
  int rows = 0;
  std::vector<uint8_t> dots;  // rows × width, 1 where the font inks

  uint8_t& Dot(int column, int row) { return dots[Index(column, row)]; }
  bool Ink(int column, int row) const { return dots[Index(column, row)]; }

 private:
  size_t Index(int column, int row) const {
    return static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column);
  }
};

// The box the inked dots of a glyph cover, in the columns and rows of a cell.
struct InkBox {
  int left = 0, right = 0;  // the columns from left up to, not including, right
  int top = 0, bottom = 0;  // the rows from top up to, not including, bottom
  bool empty = true;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

class GlyphSource {
 public:
  // Opens the font at path under its layout name, or fails naming the file.
  GlyphSource(std::string name, const std::string& path);
  ~GlyphSource();
  GlyphSource(const GlyphSource&) = delete;
  GlyphSource& operator=(const GlyphSource&) = delete;

  const std::string& Name() const { return name_; }
  bool Outline() const { return outline_; }
  // The glyph of a code of charset, or nothing when the font lacks it.
  std::optional<Glyph> Render(Charset charset, uint32_t code);
  // The cell row the baseline lies on. A bitmap font has its own: its ascent. For the outline font
  // it is chosen from the codes it will draw, so that the tallest of them fits the cell.
  int Baseline() const { return baseline_; }
  void FitBaseline(const std::vector<std::pair<Charset, uint32_t>>& codes);

 private:
  struct Face;
  std::string name_;
  std::unique_ptr<Face> face_;
  bool outline_ = false;
  int baseline_ = 0;
};

// Where a glyph's ink falls in a cell when its origin sits at column 0 on the baseline row.
InkBox InkInCell(const Glyph& glyph, int baseline);
