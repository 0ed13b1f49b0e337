#include "fonts/glyph_lookup.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <bit>

// UTF-32LE is char32_t in this machine's own order on the little-endian machines we build for.
static_assert(std::endian::native == std::endian::little);

namespace {

// One conversion descriptor, closed on every way out.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // iconv_open's failure is the descriptor -1.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // in converted whole into out; the bytes written, or nothing when any of in has no exact
  // counterpart (a count of irreversible conversions above 0 means an approximation).
  std::optional<size_t> Convert(std::span<const char> in, std::span<char> out) {
    if (!ok()) return std::nullopt;
    char* inPointer = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char* outPointer = out.data();
    size_t outLeft = out.size();
    if (iconv(cd_, &inPointer, &inLeft, &outPointer, &outLeft) != 0 || inLeft != 0) {
      return std::nullopt;
    }
    return out.size() - outLeft;
  }

 private:
  iconv_t cd_;
};

// The glibc encoding whose double-byte codes are charset's: the EUC forms for the 94-cell sets,
// from which JIS X 0208's 7-bit form is the code with the high bits cleared.
const char* EncodingOf(Charset charset) {
  switch (charset) {
    case Charset::KsX1001:
      return "EUC-KR";
    case Charset::Gb2312:
      return "GB2312";
    case Charset::JisX0208:
      return "EUC-JP";
    case Charset::Big5:
      return "BIG5";
    case Charset::Unicode:
      break;
  }
  return nullptr;
}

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
  const char* encoding = EncodingOf(charset);
  const std::array<char, 4> in{static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF),
                               static_cast<char>((c >> 16) & 0xFF),
                               static_cast<char>((c >> 24) & 0xFF)};
  std::array<char, 8> out{};
  Converter converter(encoding, "UTF-32LE");
  const std::optional<size_t> size = converter.Convert(in, out);
  // One byte is ASCII; three (EUC-JP's 8F) are JIS X 0212 or another set the images do not hold.
  if (size != 2) return std::nullopt;
  const uint32_t code = uint32_t{static_cast<uint8_t>(out[0])} << 8 | static_cast<uint8_t>(out[1]);
  if (charset == Charset::JisX0208) {
    // EUC-JP's 8E lead is a half-width katakana, not a JIS X 0208 row.
    if (static_cast<uint8_t>(out[0]) < 0xA1) return std::nullopt;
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
  std::u32string characters(text.size(), U'\0');  // never more characters than bytes
  Converter converter("UTF-32LE", "UTF-8");
  const std::optional<size_t> size = converter.Convert(
      text, std::span(reinterpret_cast<char*>(characters.data()), characters.size() * 4));
  if (!size) return std::nullopt;
  characters.resize(*size / 4);
  return characters;
}
