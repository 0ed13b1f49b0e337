// The extension font images the tool carries inside itself, and which font family takes which.
// The images are constant data built into the program; none is read from a file at run time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// One glyph slot: 24 rows of 24 dots, top row first, 3 bytes a row, the leftmost dot in the most
// significant bit.
constexpr size_t kGlyphSlotBytes = 72;
constexpr size_t kGlyphRowBytes = 3;
constexpr size_t kGlyphRows = 24;

enum class FontImageId : uint8_t {
  Big5,
  Gb2312,
  Korean,
  Kanji,
  KoreanU,
  Korean2,
  Korean24Col,
  Korean3,
};

struct FontImage {
  FontImageId id;
  std::string_view name;     // "FONT_KOREAN"
  std::string_view charset;  // "KS X 1001"
  std::string_view source;   // the free fonts its glyphs are drawn from, with their packages
  std::string_view sha256;   // of the bytes as generated, recorded so that a change is noticed
  std::span<const uint8_t> bytes;
};

// The eight images, in the order of the first font family that takes each.
std::span<const FontImage> FontImages();
const FontImage& FontImageOf(FontImageId id);

// What the font job sends for one font family code: one image, or for code 8 two images one
// behind the other as one payload.
struct FontFamilyEntry {
  int family;
  FontImageId image;
  std::optional<FontImageId> secondImage;
  size_t payloadSize;
  bool scrambledForModels3And18;
};

// The entry of a font family code 1 to 9; nothing for any other code.
const FontFamilyEntry* FontFamilyEntryOf(int family);
// Whether the family's image goes out scrambled to a printer of ModelCode printerModel.
bool FontPayloadScrambled(const FontFamilyEntry& entry, int printerModel);
