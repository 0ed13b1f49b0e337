/*
 * Holds the built-in font images to literal tables of sizes, slots and family codes, to their
 * recorded hashes, and to the character layout that says which slots may carry ink. A slot number
 * times kGlyphSlotBytes is a glyph's offset in its image, and the two helpers turn that number
 * into the glyph's bytes or into a blank check. The tests only read constant data, so they can run
 * in any order.
 */
#include "fonts/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "fonts/layout.h"
#include "util/sha256.h"

namespace {

// The slot must lie whole inside the image, because subspan does not check its range. Slot 289,
// for instance, is bytes 20,808 up to, not including, 20,880.
std::span<const uint8_t> SlotBytes(FontImageId image, uint32_t slot) {
  return FontImageOf(image).bytes.subspan(slot * kGlyphSlotBytes, kGlyphSlotBytes);
}

bool Blank(FontImageId image, uint32_t slot) {
  const auto bytes = SlotBytes(image, slot);
  return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

// Korean stands first because KsX1001ImagesDifferOnlyInDesign measures the others against element
// 0. None of the others is shorter, which keeps that test's reads in range.
constexpr FontImageId kKsX1001Images[] = {FontImageId::Korean, FontImageId::Korean2,
                                          FontImageId::Korean24Col, FontImageId::Korean3};

// The sizes the printers' font memories take, and the drawings as recorded: a font package that
// draws differently is noticed here, and its new hash recorded on purpose.
TEST(FontCatalogue, ImagesHaveTheirSizesAndRecordedHashes) {
  struct Case {
    FontImageId id;
    std::string_view name;
    size_t size;
  } cases[] = {
      {FontImageId::Big5, "FONT_BIG5", 1'081'344},
      {FontImageId::Gb2312, "FONT_GB2312", 565'248},
      {FontImageId::Korean, "FONT_KOREAN", 606'208},
      {FontImageId::Kanji, "FONT_KANJI", 557'056},
      {FontImageId::KoreanU, "FONT_KOREAN_U", 1'449'984},
      {FontImageId::Korean2, "FONT_KOREAN2", 606'208},
      {FontImageId::Korean24Col, "FONT_KOREAN_24COL", 606'208},
      {FontImageId::Korean3, "FONT_KOREAN3", 606'240},
  };
  // The loop indexes FontImages() by row of this table, so a different count has to end the test
  // first.
  ASSERT_EQ(FontImages().size(), std::size(cases));
  size_t total = 0;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const FontImage& image = FontImageOf(c.id);
    // FontImageOf indexes by enum value, so the address check holds this table to the enum's
    // order, and the id check after it holds the catalogue to the same order.
    EXPECT_EQ(&FontImages()[i], &image) << c.name;
    EXPECT_EQ(image.id, c.id);
    EXPECT_EQ(image.name, c.name);
    EXPECT_EQ(image.bytes.size(), c.size) << c.name;
    EXPECT_EQ(Sha256Hex(image.bytes), image.sha256)
        << c.name << " is drawn differently from the recorded one: see what changed in its font "
        << "package (build/*/fonts/images/font-images.txt), then record the new hash";
    total += image.bytes.size();
  }
  EXPECT_EQ(total, 6'078'496u);
}

// Code 8 sends both its images, 565,248 + 606,208 = 1,171,456 bytes. GB2312 is marked for
// scrambling under code 2 but not under code 8, so the flag belongs to the family and not to the
// image.
TEST(FontCatalogue, FamilyCodesTakeTheirImages) {
  struct Case {
    size_t payload;
    int family;
    FontImageId image;
    bool scrambled;
    std::optional<FontImageId> second;
  } cases[] = {
      {1'081'344, 1, FontImageId::Big5, false, std::nullopt},
      {565'248, 2, FontImageId::Gb2312, true, std::nullopt},
      {606'208, 3, FontImageId::Korean, false, std::nullopt},
      {557'056, 4, FontImageId::Kanji, true, std::nullopt},
      {1'449'984, 5, FontImageId::KoreanU, false, std::nullopt},
      {606'208, 6, FontImageId::Korean2, true, std::nullopt},
      {606'208, 7, FontImageId::Korean24Col, false, std::nullopt},
      {1'171'456, 8, FontImageId::Gb2312, false, FontImageId::Korean},
      {606'240, 9, FontImageId::Korean3, false, std::nullopt},
  };
  for (const Case& c : cases) {
    const FontFamilyEntry* entry = FontFamilyEntryOf(c.family);
    ASSERT_NE(entry, nullptr) << c.family;
    EXPECT_EQ(entry->family, c.family);
    EXPECT_EQ(entry->image, c.image) << c.family;
    EXPECT_EQ(entry->secondImage, c.second) << c.family;
    EXPECT_EQ(entry->payloadSize, c.payload) << c.family;
    EXPECT_EQ(entry->scrambledForModels3And18, c.scrambled) << c.family;
    // Scrambling needs both the entry's flag and model 3 or 18; the neighbours 2, 17 and 19 would
    // expose a range check in place of the two exact matches.
    for (int model : {0, 1, 2, 3, 10, 17, 18, 19}) {
      EXPECT_EQ(FontPayloadScrambled(*entry, model), c.scrambled && (model == 3 || model == 18))
          << c.family << " model " << model;
    }
  }
  for (int family : {-1, 0, 10, 256}) EXPECT_EQ(FontFamilyEntryOf(family), nullptr) << family;
}

// Every run of the layout lies inside its image; what no run fills (the gaps, the cells that hold
// no character, the tail up to the image's size) is zero.
TEST(FontCatalogue, OnlyTheLayoutsCharactersAreInked) {
  for (const FontImage& image : FontImages()) {
    // Counts whole slots only: an image of 606,208 bytes has 8,419 of them and 40 bytes over.
    std::vector<bool> holdsCode(image.bytes.size() / kGlyphSlotBytes);
    for (const LayoutRun& run : ImageLayout(image.id)) {
      // Stops the test before the loop below could write past the end of holdsCode.
      ASSERT_LE((run.firstSlot + RunSlots(run)) * kGlyphSlotBytes, image.bytes.size())
          << image.name;
      for (uint32_t slot = run.firstSlot; slot < run.firstSlot + RunSlots(run); ++slot) {
        // A run can contain cells without a character, so lying inside a run does not yet allow
        // ink.
        holdsCode[slot] = CodeInRunSlot(run, slot).has_value();
      }
    }
    for (size_t at = 0; at < image.bytes.size(); ++at) {
      const size_t slot = at / kGlyphSlotBytes;
      // The size comparison comes first, so bytes after the last whole slot skip the lookup and
      // are held to zero.
      if (slot < holdsCode.size() && holdsCode[slot]) continue;
      ASSERT_EQ(image.bytes[at], 0) << image.name << " byte " << at;
    }
  }
}

// The KS X 1001 and GB2312 slots count 94 cells a row from B0A1: C8FE is 24 rows on at cell 93,
// and 24 × 94 + 93 = 2349.
TEST(FontCatalogue, FixedSlotsHoldTheirCharacters) {
  struct Case {
    uint32_t code;
    uint32_t slot;
    FontImageId image;
    Charset charset;
    bool inked;
  } cases[] = {
      {0xB0A1, 0, FontImageId::Korean, Charset::KsX1001, true},
      {0xC8FE, 2349, FontImageId::Korean3, Charset::KsX1001, true},
      {0x3021, 289, FontImageId::Kanji, Charset::JisX0208, true},
      {0xB0A1, 0, FontImageId::Gb2312, Charset::Gb2312, true},
      {0xD8A1, 3760, FontImageId::Gb2312, Charset::Gb2312, true},
      {0xA440, 0, FontImageId::Big5, Charset::Big5, true},
      {0xAC00, 0, FontImageId::KoreanU, Charset::Unicode, true},
      {0xD7A3, 11171, FontImageId::KoreanU, Charset::Unicode, true},
      // GB2312 leaves the last five cells of row D7 empty.
      {0xD7FA, 3755, FontImageId::Gb2312, Charset::Gb2312, false},
      {0xD7FE, 3759, FontImageId::Gb2312, Charset::Gb2312, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SlotOfCode(c.image, c.charset, c.code), c.slot) << std::hex << c.code;
    EXPECT_EQ(!Blank(c.image, c.slot), c.inked) << std::hex << c.code;
  }
  // JIS rows 2E and 2F are empty; the kanji start at row 30.
  for (uint32_t slot = 96; slot < 288; ++slot) EXPECT_TRUE(Blank(FontImageId::Kanji, slot)) << slot;
}

// The four KS X 1001 images are laid out alike, blank in the same slots, and differ in the design
// of their Hangul.
TEST(FontCatalogue, KsX1001ImagesDifferOnlyInDesign) {
  const std::span<const uint8_t> first = FontImageOf(kKsX1001Images[0]).bytes;
  for (FontImageId image : kKsX1001Images) {
    const std::span<const uint8_t> bytes = FontImageOf(image).bytes;
    for (uint32_t slot = 0; slot < first.size() / kGlyphSlotBytes; ++slot) {
      ASSERT_EQ(Blank(image, slot), Blank(kKsX1001Images[0], slot))
          << FontImageOf(image).name << " slot " << slot;
    }
    // Compared with itself, the first image would count all 2350 slots as alike.
    if (image == kKsX1001Images[0]) continue;
    int alike = 0;
    // The Hangul fill slots 0 to 2349, B0A1 to C8FE; later slots may hold equal drawings and are
    // not compared.
    for (uint32_t slot = 0; slot < 2350; ++slot) {
      alike += std::equal(first.begin() + slot * kGlyphSlotBytes,
                          first.begin() + (slot + 1) * kGlyphSlotBytes,
                          bytes.begin() + slot * kGlyphSlotBytes);
    }
    EXPECT_EQ(alike, 0) << FontImageOf(image).name;
  }
}

}  // namespace
