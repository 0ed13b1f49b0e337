#include "fonts/generator/glyph_source.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "fonts/catalogue.h"

void Fail(const std::string& why) {
  (void)std::fprintf(stderr, "vantorn-make-fonts: %s\n", why.c_str());
  std::exit(1);
}

struct GlyphSource::Face {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~Face() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

std::string CodeName(Charset charset, uint32_t code) {
  char hex[16];
  (void)std::snprintf(hex, sizeof hex, "%04X", code);
  switch (charset) {
    case Charset::KsX1001:
      return std::string("KS X 1001 ") + hex;
    case Charset::Gb2312:
      return std::string("GB2312 ") + hex;
    case Charset::JisX0208:
      return std::string("JIS X 0208 ") + hex;
    case Charset::Big5:
      return std::string("BIG5 ") + hex;
    case Charset::Unicode:
      break;
  }
  return std::string("U+") + hex;
}

namespace {

constexpr int kCell = static_cast<int>(kGlyphRows);

}  // namespace

GlyphSource::GlyphSource(std::string name, const std::string& path)
    : name_(std::move(name)), face_(std::make_unique<Face>()) {
  if (FT_Init_FreeType(&face_->library)) Fail("FreeType does not start");
  if (FT_New_Face(face_->library, path.c_str(), 0, &face_->face)) {
    Fail(name_ + ": cannot read the font " + path);
  }
  FT_Face face = face_->face;
  outline_ = FT_IS_SCALABLE(face);
  if (outline_) {
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE)) Fail(name_ + ": no Unicode character map");
    if (FT_Set_Pixel_Sizes(face, 0, kCell)) Fail(name_ + ": cannot be drawn at 24 dots");
    return;
  }
  // The PCF fonts have one strike and one character map, of encoding NONE, whose codes are the
  // character set's own (see Render). FreeType selects no map by itself for such a font.
  if (face->num_fixed_sizes != 1 || FT_Select_Size(face, 0)) Fail(name_ + ": not one bitmap size");
  if (face->num_charmaps != 1 || face->charmaps[0]->encoding != FT_ENCODING_NONE ||
      FT_Set_Charmap(face, face->charmaps[0])) {
    Fail(name_ + ": not the one raw character map of a PCF font");
  }
  // The cell the font is drawn in: baekmuk's is 23 dots high, the misc fonts' 24 (taipei24's
  // average width of 16 counts its narrow glyphs too; its hanzi are 24 wide).
  const int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
  const int descent = static_cast<int>(-face->size->metrics.descender >> 6);
  if (ascent <= 0 || descent < 0 || ascent + descent > kCell) {
    Fail(name_ + ": its cell of ascent " + std::to_string(ascent) + " and descent " +
         std::to_string(descent) + " is not within 24 dots");
  }
  baseline_ = ascent;
}

GlyphSource::~GlyphSource() = default;

std::optional<Glyph> GlyphSource::Render(Charset charset, uint32_t code) {
  FT_Face face = face_->face;
  uint32_t fontCode = code;
  if (outline_ != (charset == Charset::Unicode)) {
    Fail(name_ + ": cannot draw " + CodeName(charset, code) + ", not of its character set");
  }
  // The PCF fonts of KS X 1001 and GB2312 count in the 7-bit form (B0A1 is 3021 there), as does
  // jiskan24 (like the layout); taipei24 counts in BIG5 itself.
  if (charset == Charset::KsX1001 || charset == Charset::Gb2312) fontCode = code & 0x7F7F;
  const FT_UInt index = FT_Get_Char_Index(face, fontCode);
  if (index == 0) return std::nullopt;
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO)) {
    Fail(name_ + ": cannot draw " + CodeName(charset, code));
  }
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.rows * bitmap.width != 0) {
    Fail(name_ + ": " + CodeName(charset, code) + " is not drawn in black and white");
  }
  Glyph glyph;
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  glyph.width = static_cast<int>(bitmap.width);
  glyph.rows = static_cast<int>(bitmap.rows);
  glyph.dots.resize(static_cast<size_t>(glyph.width) * static_cast<size_t>(glyph.rows));
  for (int row = 0; row < glyph.rows; ++row) {
    const uint8_t* line = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
    for (int column = 0; column < glyph.width; ++column) {
      glyph.Dot(column, row) = (line[column / 8] >> (7 - column % 8)) & 1;
    }
  }
  return glyph;
}

void GlyphSource::FitBaseline(const std::vector<std::pair<Charset, uint32_t>>& codes) {
  // With the baseline on row 0, the rows the tallest ascender and the deepest descender reach.
  InkBox all;
  for (const auto& [charset, code] : codes) {
    const auto glyph = Render(charset, code);
    if (!glyph) continue;
    const InkBox box = InkInCell(*glyph, 0);
    if (box.empty) continue;
    if (all.empty) {
      all = box;
    } else {
      all.top = std::min(all.top, box.top);
      all.bottom = std::max(all.bottom, box.bottom);
    }
  }
  if (all.Height() > kCell) {
    Fail(name_ + ": its glyphs reach over " + std::to_string(all.Height()) + " rows, more than 24");
  }
  // The spare rows split evenly, the odd one below.
  baseline_ = -all.top + (kCell - all.Height()) / 2;
}

InkBox InkInCell(const Glyph& glyph, int baseline) {
  InkBox box;
  for (int row = 0; row < glyph.rows; ++row) {
    for (int column = 0; column < glyph.width; ++column) {
      if (!glyph.Ink(column, row)) continue;
      const int x = glyph.left + column;
      const int y = baseline - glyph.top + row;
      if (box.empty) {
        box = {x, x + 1, y, y + 1, false};
        continue;
      }
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x + 1);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y + 1);
    }
  }
  return box;
}
