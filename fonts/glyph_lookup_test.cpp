#include "fonts/glyph_lookup.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A character of each charset through its encoding to its slot, the symbols that lie in a second
// run, and the characters an image does not hold.
TEST(GlyphLookup, SlotsOfCharacters) {
  struct Case {
    FontImageId image;
    char32_t character;
    std::optional<uint32_t> slot;
  } cases[] = {
      {FontImageId::Korean, U'가', 0},             // KS X 1001 B0A1
      {FontImageId::Korean2, U'다', 432},          // B4D9
      {FontImageId::Korean3, U'※', 2405},          // A1D8, in the symbols after the Hangul
      {FontImageId::Korean, U'똠', std::nullopt},  // a syllable KS X 1001 lacks
      {FontImageId::Korean, U'A', std::nullopt},   // ASCII is a single byte in EUC-KR
      {FontImageId::KoreanU, U'각', 1},            // Unicode, code-point order
      {FontImageId::KoreanU, U'똠', 0xB620 - 0xAC00},
      {FontImageId::KoreanU, U'※', 11264 + 55},  // by its KS X 1001 code, after the syllables
      {FontImageId::Gb2312, U'啊', 0},           // GB2312 B0A1
      {FontImageId::Gb2312, U'가', std::nullopt},
      {FontImageId::Big5, U'一', 0},              // BIG5 A440
      {FontImageId::Big5, U'※', 13502 + 78},      // A1B0
      {FontImageId::Kanji, U'亜', 289},           // JIS 3021, EUC-JP B0A1
      {FontImageId::Kanji, U'一', 364},           // JIS 306C
      {FontImageId::Kanji, U'ｱ', std::nullopt},   // half-width katakana: EUC-JP 8E B1
      {FontImageId::Kanji, U'丂', std::nullopt},  // JIS X 0212 only: EUC-JP 8F B0 A2
      {FontImageId::Kanji, U'A', std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SlotOfCharacter(c.image, c.character), c.slot)
        << FontImageOf(c.image).name << " U+" << std::hex << static_cast<uint32_t>(c.character);
  }
}

// A code inside a run whose slot is blank (the source font has no glyph for it) is not held: the
// printer would print nothing for it.
TEST(GlyphLookup, BlankSlotInARunIsNotHeld) {
  // JIS 7425, one of the two kanji added in 1990, after the source font was drawn.
  ASSERT_EQ(CodeOfCharacter(Charset::JisX0208, U'凜'), 0x7425u);
  ASSERT_EQ(SlotOfCode(FontImageId::Kanji, Charset::JisX0208, 0x7425), 6821u);
  EXPECT_EQ(SlotOfCharacter(FontImageId::Kanji, U'凜'), std::nullopt);
  EXPECT_EQ(SlotOfCharacter(FontImageId::Kanji, U'瑤'), 6820u);  // 7424, drawn
}

// Family 8's payload is FONT_GB2312 followed by FONT_KOREAN: a character both hold comes from the
// first, a Hangul syllable from the second at its offset in the payload.
TEST(GlyphLookup, GlyphsOfAPayloadOfTwoImages) {
  const FontFamilyEntry& combined = *FontFamilyEntryOf(8);
  const size_t gbSize = FontImageOf(FontImageId::Gb2312).bytes.size();

  const std::optional<PayloadGlyph> hanzi = GlyphOfCharacter(combined, U'一');
  ASSERT_TRUE(hanzi);
  EXPECT_EQ(hanzi->image, FontImageId::Gb2312);
  EXPECT_EQ(hanzi->slot, *SlotOfCharacter(FontImageId::Gb2312, U'一'));
  EXPECT_EQ(hanzi->payloadOffset, hanzi->slot * kGlyphSlotBytes);

  const std::optional<PayloadGlyph> hangul = GlyphOfCharacter(combined, U'나');
  ASSERT_TRUE(hangul);
  EXPECT_EQ(hangul->image, FontImageId::Korean);
  EXPECT_EQ(hangul->slot, 291u);
  EXPECT_EQ(hangul->payloadOffset, gbSize + 291 * kGlyphSlotBytes);
  EXPECT_EQ(hangul->bytes.data(),
            FontImageOf(FontImageId::Korean).bytes.data() + 291 * kGlyphSlotBytes);

  EXPECT_FALSE(GlyphOfCharacter(combined, U'亜'));
  EXPECT_FALSE(GlyphOfCharacter(*FontFamilyEntryOf(5), U'A'));
}

TEST(GlyphLookup, CharactersOfUtf8) {
  EXPECT_EQ(CharactersOfUtf8("A가一\U0001F600"), std::u32string(U"A가一\U0001F600"));
  EXPECT_EQ(CharactersOfUtf8(""), std::u32string());
  for (const std::string bad : {"\xff", "\xea\xb0", "\xc0\x80", "\xed\xa0\x80", "a\x80"}) {
    EXPECT_EQ(CharactersOfUtf8(bad), std::nullopt) << bad;
  }
}

}  // namespace
