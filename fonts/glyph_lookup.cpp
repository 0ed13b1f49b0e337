#include "fonts/glyph_lookup.h"

#include <algorithm>
#include <array>

#include "fonts/text_encoding.h"

namespace {

bool BlankSlot(FontImageId image, uint32_t slot) {
  const std::span<const uint8_t> bytes = FontImageOf(image).bytes;
  const size_t offset = size_t{slot} * kGlyphSlotBytes;
  if (offset + kGlyphSlotBytes > bytes.size()) return true;
  const auto glyph = bytes.subspan(offset, kGlyphSlotBytes);
  return std::all_of(glyph.begin(), glyph.end(), [](uint8_t b) { return b == 0; });
}

}  // namespace

std::optional<uint32_t> CodeOfCharacter(Charset charset, char32_t c) {
  if (charset == Charset::Unicode) return static_cast<uint32_t>(c);
  const std::optional<std::string> out = EncodedInCharset(charset, c);
  // One byte is ASCII; three (EUC-JP's 8F) are JIS X 0212 or another set the images do not hold.
  if (!out || out->size() != 2) return std::nullopt;
  const uint32_t code =
      uint32_t{static_cast<uint8_t>((*out)[0])} << 8 | static_cast<uint8_t>((*out)[1]);
  if (charset == Charset::JisX0208) {
    // EUC-JP's 8E lead is a half-width katakana, not a JIS X 0208 row.
    if (static_cast<uint8_t>((*out)[0]) < 0xA1) return std::nullopt;
    return code & 0x7F7F;
  }
  return code;
}

std::optional<uint32_t> SlotOfCharacter(FontImageId image, char32_t c) {
  // An image may hold one charset in several runs; each charset is looked up once.
  std::array<bool, 5> tried{};
  for (const LayoutRun& run : ImageLayout(image)) {
    bool& done = tried[static_cast<size_t>(run.charset)];
    if (done) continue;
    done = true;
    const std::optional<uint32_t> code = CodeOfCharacter(run.charset, c);
    if (!code) continue;
    const std::optional<uint32_t> slot = SlotOfCode(image, run.charset, *code);
    if (slot && !BlankSlot(image, *slot)) return slot;
  }
  return std::nullopt;
}

std::optional<PayloadGlyph> GlyphOfCharacter(const FontFamilyEntry& family, char32_t c) {
  size_t imageOffset = 0;
  for (const std::optional<FontImageId> image : {std::optional(family.image), family.secondImage}) {
    if (!image) break;
    const std::span<const uint8_t> bytes = FontImageOf(*image).bytes;
    if (const std::optional<uint32_t> slot = SlotOfCharacter(*image, c)) {
      const size_t offset = size_t{*slot} * kGlyphSlotBytes;
      return PayloadGlyph{*image, *slot, imageOffset + offset,
                          bytes.subspan(offset).first<kGlyphSlotBytes>()};
    }
    imageOffset += bytes.size();
  }
  return std::nullopt;
}

std::optional<std::u32string> CharactersOfUtf8(std::string_view text) {
  return DecodedUtf8(text);
}
