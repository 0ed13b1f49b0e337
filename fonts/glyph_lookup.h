// Which glyph of a font image a character prints as: its code in the image's character set, then
// the slot that code fills. Whatever shows or prints text with the images looks characters up here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "fonts/catalogue.h"
#include "fonts/layout.h"

// The code of character c in charset: the EUC form of KS X 1001 and GB2312 (B0A1), the 7-bit form
// of JIS X 0208 (3021), the BIG5 code (A440), or the code point itself for Unicode. Nothing when
// the charset has no such character, or has it only as a single byte.
std::optional<uint32_t> CodeOfCharacter(Charset charset, char32_t c);

// The slot of the image that holds c's glyph, or nothing when the image does not hold it: no run
// of the image covers its code, or the slot is blank because the source font lacks the character.
std::optional<uint32_t> SlotOfCharacter(FontImageId image, char32_t c);

// One glyph of a font family's payload.
struct PayloadGlyph {
  FontImageId image;     // the image that holds it
  uint32_t slot;         // its slot in that image
  size_t payloadOffset;  // where its 72 bytes begin in the payload the family sends
  std::span<const uint8_t, kGlyphSlotBytes> bytes;
};

// The glyph c prints as with the payload of family, or nothing when no image of it holds c. A
// payload of two images is looked up in the first, then in the second.
std::optional<PayloadGlyph> GlyphOfCharacter(const FontFamilyEntry& family, char32_t c);

// Whether the dot at row (0 top) and column (0 left) of a glyph slot is printed.
inline bool GlyphDot(std::span<const uint8_t> glyph, size_t row, size_t column) {
  return (glyph[row * kGlyphRowBytes + column / 8] >> (7 - column % 8) & 1) != 0;
}

// The characters of a UTF-8 text, or nothing when the text is not valid UTF-8.
std::optional<std::u32string> CharactersOfUtf8(std::string_view text);
