#include "fonts/catalogue.h"

#include <array>

// The images as fonts/images.S embeds them: each lies between its start and end symbol, at the
// size its generator drew it (fonts/generator/make_fonts.cpp).
extern "C" {
#define VANTORN_EMBEDDED_IMAGE(name)          \
  extern const uint8_t vantorn_font_##name[]; \
  extern const uint8_t vantorn_font_##name##_end[];
VANTORN_EMBEDDED_IMAGE(big5)
VANTORN_EMBEDDED_IMAGE(gb2312)
VANTORN_EMBEDDED_IMAGE(korean)
VANTORN_EMBEDDED_IMAGE(kanji)
VANTORN_EMBEDDED_IMAGE(korean_u)
VANTORN_EMBEDDED_IMAGE(korean2)
VANTORN_EMBEDDED_IMAGE(korean_24col)
VANTORN_EMBEDDED_IMAGE(korean3)
#undef VANTORN_EMBEDDED_IMAGE
}

namespace {

std::span<const uint8_t> Embedded(const uint8_t* begin, const uint8_t* end) {
  return {begin, end};
}

// The SHA-256 of each image is recorded here on purpose: when a font package changes the drawing,
// the catalogue test says so, and the new value is recorded after a look at what changed.
const std::array<FontImage, 8>& Images() {
  static const std::array<FontImage, 8> images = {{
      {FontImageId::Big5, "FONT_BIG5", "BIG5", "taipei24 (xfonts-intl-chinese)",
       "ab818aa23ac24f49aee3b0930749aa952a05534a75fec0906340b63cc96c6cb7",
       Embedded(vantorn_font_big5, vantorn_font_big5_end)},
      {FontImageId::Gb2312, "FONT_GB2312", "GB2312", "gb24st (xfonts-base)",
       "5e1e6f952e7f30acbe61d54e06b02afe0297e3eb900f2b821f8701b4ca1a8443",
       Embedded(vantorn_font_gb2312, vantorn_font_gb2312_end)},
      {FontImageId::Korean, "FONT_KOREAN", "KS X 1001", "gulim24 (xfonts-baekmuk)",
       "c05a7aad772f53694429154b49217ccec71862b59ce5fe538df24ce68e51e37b",
       Embedded(vantorn_font_korean, vantorn_font_korean_end)},
      {FontImageId::Kanji, "FONT_KANJI", "JIS X 0208", "jiskan24 (xfonts-base)",
       "f19b90420494e61fb1cb2e5bb55def19aa0cac6e116fd1599823d74d3186c6b2",
       Embedded(vantorn_font_kanji, vantorn_font_kanji_end)},
      {FontImageId::KoreanU, "FONT_KOREAN_U", "Unicode Hangul",
       "NanumGothic (fonts-nanum) at 24 dots, its symbols and Hanja gulim24 (xfonts-baekmuk)",
       "6d0239a8b1415c221ab3e4c05357b6674a599e6939db62a7b2c4d07daddf3610",
       Embedded(vantorn_font_korean_u, vantorn_font_korean_u_end)},
      {FontImageId::Korean2, "FONT_KOREAN2", "KS X 1001", "batang24 (xfonts-baekmuk)",
       "a6f05dc979523f8809f65fb0336f6fd3545dd3a4a87e859f17e888c7cc275285",
       Embedded(vantorn_font_korean2, vantorn_font_korean2_end)},
      {FontImageId::Korean24Col, "FONT_KOREAN_24COL", "KS X 1001", "dotum24 (xfonts-baekmuk)",
       "020e2d4e0f1cd1261037c5daf10bb3773113d44517753aeb6aeaa442ee0d48aa",
       Embedded(vantorn_font_korean_24col, vantorn_font_korean_24col_end)},
      {FontImageId::Korean3, "FONT_KOREAN3", "KS X 1001",
       "hline24, its Hanja gulim24 (xfonts-baekmuk)",
       "277967fdf5a854d8c7f21c9a166e420c18ad7ba1c597f9912098027ca4f31906",
       Embedded(vantorn_font_korean3, vantorn_font_korean3_end)},
  }};
  return images;
}

struct FamilyRow {
  int family;
  FontImageId image;
  std::optional<FontImageId> secondImage;
  bool scrambled;
};

// Which image each font family code of the printer's firmware takes. Code 8 is the GB2312 image
// with the first Korean one right behind it, sent as one payload.
constexpr FamilyRow kFamilies[] = {
    {1, FontImageId::Big5, std::nullopt, false},
    {2, FontImageId::Gb2312, std::nullopt, true},
    {3, FontImageId::Korean, std::nullopt, false},
    {4, FontImageId::Kanji, std::nullopt, true},
    {5, FontImageId::KoreanU, std::nullopt, false},
    {6, FontImageId::Korean2, std::nullopt, true},
    {7, FontImageId::Korean24Col, std::nullopt, false},
    {8, FontImageId::Gb2312, FontImageId::Korean, false},
    {9, FontImageId::Korean3, std::nullopt, false},
};

}  // namespace

std::span<const FontImage> FontImages() {
  return Images();
}

const FontImage& FontImageOf(FontImageId id) {
  return Images()[static_cast<size_t>(id)];
}

const FontFamilyEntry* FontFamilyEntryOf(int family) {
  static const auto entries = [] {
    std::array<FontFamilyEntry, std::size(kFamilies)> built{};
    for (size_t i = 0; i < built.size(); ++i) {
      const FamilyRow& row = kFamilies[i];
      size_t size = FontImageOf(row.image).bytes.size();
      if (row.secondImage) size += FontImageOf(*row.secondImage).bytes.size();
      built[i] = {row.family, row.image, row.secondImage, size, row.scrambled};
    }
    return built;
  }();
  if (family < 1 || family > static_cast<int>(entries.size())) return nullptr;
  return &entries[static_cast<size_t>(family - 1)];
}

bool FontPayloadScrambled(const FontFamilyEntry& entry, int printerModel) {
  return entry.scrambledForModels3And18 && (printerModel == 3 || printerModel == 18);
}
