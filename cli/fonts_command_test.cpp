// `vantorn fonts` run in-process: it needs no printer and opens no port.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "cli/vantorn.h"
#include "fonts/catalogue.h"
#include "fonts/glyph_lookup.h"
#include "fonts/glyph_sheet.h"
#include "testing/png_reader.h"
#include "testing/temp_dir.h"
#include "util/sha256.h"

namespace {

using ::testing::HasSubstr;

// What one run of the command leaves behind. The two streams are kept apart so that a test can
// require an empty err while out holds the drawing, or check diagnostics without the report mixed
// in.
struct Ran {
  int status;
  std::string out;
  std::string err;
};

// Puts the command name in front, so callers pass only what follows `fonts`, options such as
// --json included. The run shares the test's process and working directory; nothing is started.
Ran Fonts(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "fonts");
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunVantorn(arguments, nullptr, out, err);
  return {status, out.str(), err.str()};
}

// A file that cannot be opened reads as no bytes, so a missing export shows up as a failed
// comparison.
std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The drawn dots of glyph `index` of a band whose 12 lines start at `lines`, a glyph 24 columns
// and the next 2 further on: 24 rows of 24, '#' a dot.
std::vector<std::string> DrawnDots(const std::vector<std::u32string>& lines, size_t first,
                                   size_t index) {
  std::vector<std::string> rows(24, std::string(24, '.'));
  for (size_t line = 0; line < 12; ++line) {
    // Not bounds-checked: callers first ASSERT the number of lines, so that first + 11 exists.
    const std::u32string& text = lines[first + line];
    for (size_t column = 0; column < 24; ++column) {
      // 24 columns of glyph and 2 of gap: glyph 1 starts at column 26, glyph 2 at 52.
      const size_t at = index * 26 + column;
      // The command trims the spaces at the end of each drawn line, so a column past the end
      // counts as blank.
      const char32_t block = at < text.size() ? text[at] : U' ';
      if (block == U'▀' || block == U'█') rows[2 * line][column] = '#';
      if (block == U'▄' || block == U'█') rows[2 * line + 1][column] = '#';
    }
  }
  return rows;
}

// The expected dots, in the form DrawnDots gives, but taken straight from the catalogue's bytes at
// a known slot. Neither the character lookup nor the drawing takes part, so a mistake in either
// shows as a difference.
std::vector<std::string> SlotDots(FontImageId image, uint32_t slot) {
  const auto glyph = FontImageOf(image).bytes.subspan(slot * kGlyphSlotBytes, kGlyphSlotBytes);
  std::vector<std::string> rows(24, std::string(24, '.'));
  for (size_t row = 0; row < 24; ++row) {
    for (size_t column = 0; column < 24; ++column) {
      if (GlyphDot(glyph, row, column)) rows[row][column] = '#';
    }
  }
  return rows;
}

// Splits into code points rather than bytes, so that an index is a drawn column although a block
// character takes three bytes in UTF-8. The text must be valid UTF-8, as the optional is
// dereferenced unchecked. Blank lines stay as empty entries and count in the line totals.
std::vector<std::u32string> Lines(const std::string& text) {
  std::vector<std::u32string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(*CharactersOfUtf8(line));
  return lines;
}

// The catalogue's sizes and images for every family code, and each payload's digest as carried.
TEST(FontsCommand, ListsTheNineFamiliesWithTheirPayloads) {
  const struct {
    int family;
    std::string image;
    size_t size;
  } families[] = {
      {1, "FONT_BIG5", 1'081'344},       {2, "FONT_GB2312", 565'248},
      {3, "FONT_KOREAN", 606'208},       {4, "FONT_KANJI", 557'056},
      {5, "FONT_KOREAN_U", 1'449'984},   {6, "FONT_KOREAN2", 606'208},
      {7, "FONT_KOREAN_24COL", 606'208}, {8, "FONT_GB2312 + FONT_KOREAN", 1'171'456},
      {9, "FONT_KOREAN3", 606'240},
  };
  const Ran json = Fonts({"--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_THAT(json.out, ::testing::StartsWith(
                            R"({"ok":true,"outcome":"done","result":0,"messages":[],"fonts":[)"));
  const Ran text = Fonts({});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_THAT(text.out, ::testing::StartsWith("FAMILY  IMAGE "));
  // A terminal of 100 columns shows it unwrapped; what is wider is in --json alone.
  for (const std::u32string& line : Lines(text.out)) {
    EXPECT_LE(line.size(), 100u) << std::string(line.begin(), line.end());
  }
  EXPECT_THAT(text.out, HasSubstr("\nFONT_KANJI: slots 0 - 287 are blank: "));

  for (const auto& f : families) {
    const FontFamilyEntry& entry = *FontFamilyEntryOf(f.family);
    // Rebuilds the payload by joining the images, first then second. The order matters to the
    // digest; family 8 comes to 565248 + 606208 = 1171456 bytes.
    std::vector<uint8_t> payload(FontImageOf(entry.image).bytes.begin(),
                                 FontImageOf(entry.image).bytes.end());
    std::string charset(FontImageOf(entry.image).charset);
    if (entry.secondImage) {
      const FontImage& second = FontImageOf(*entry.secondImage);
      payload.insert(payload.end(), second.bytes.begin(), second.bytes.end());
      charset += " + " + std::string(second.charset);
    }
    ASSERT_EQ(payload.size(), f.size) << f.family;
    // Hashed here as one buffer, while the command hashes the images as separate parts: both must
    // give the same digest.
    const std::string sha256 = Sha256Hex(payload);
    // Stops at the opening quote of "source", whose text is not compared here.
    EXPECT_THAT(json.out, HasSubstr(R"({"family":)" + std::to_string(f.family) + R"(,"image":")" +
                                    f.image + R"(","size":)" + std::to_string(f.size) +
                                    R"(,"charset":")" + charset + R"(","source":")"))
        << f.family;
    EXPECT_THAT(json.out, HasSubstr(R"(","sha256":")" + sha256 + R"("})")) << f.family;
    // The payload of two images names both, "A + B", in its cells.
    const auto cell = [](std::string words) {
      // A plus sign is an operator in the regular expression below, so each gets a backslash. The
      // step of 2 passes the backslash and the plus: in "A + B" the plus at 2 moves to 3 and the
      // search goes on from 4. A smaller step would find the same plus again without end.
      for (size_t at = 0; (at = words.find('+', at)) != std::string::npos; at += 2) {
        words.insert(at, "\\");
      }
      return words;
    };
    // " +" takes any run of spaces, so the column widths may change without breaking this.
    EXPECT_THAT(text.out, ::testing::ContainsRegex("\n" + std::to_string(f.family) + " +" +
                                                   cell(f.image) + " +" + std::to_string(f.size) +
                                                   " +" + cell(charset) + "\n"))
        << f.family;
  }
}

TEST(FontsCommand, ShowDrawsTheGlyphsTheImageHolds) {
  const Ran ran = Fonts({"--show", "3", "가나다"});
  ASSERT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.err, "");
  const std::vector<std::u32string> lines = Lines(ran.out);
  // The family line, a blank one, the labels, then 12 lines of dots, which therefore start at
  // index 3.
  ASSERT_EQ(lines.size(), 2 + 1 + 12u) << ran.out;
  EXPECT_EQ(lines[0], U"family 3: FONT_KOREAN");
  // The label is 13 characters long and padded to 26, so the next one stands above its own glyph.
  EXPECT_THAT(ran.out,
              HasSubstr("\nU+AC00 slot 0" + std::string(26 - 13, ' ') + "U+B098 slot 291"));
  const uint32_t slots[] = {0, 291, 432};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(DrawnDots(lines, 3, i), SlotDots(FontImageId::Korean, slots[i])) << i;
  }

  // A fourth glyph starts a second band; the second image of family 8 says so in its label.
  const Ran combined = Fonts({"--show", "8", "啊一나가"});
  ASSERT_EQ(combined.status, 0) << combined.err;
  const std::vector<std::u32string> bands = Lines(combined.out);
  // Two bands of a label line and 12 dot lines, with a blank line between: dots at 3 to 14 and,
  // after the blank at 15 and the labels at 16, at 17 to 28.
  ASSERT_EQ(bands.size(), 2 + 2 * 13 + 1u) << combined.out;
  EXPECT_EQ(bands[0], U"family 8: FONT_GB2312 + FONT_KOREAN");
  EXPECT_THAT(combined.out, HasSubstr("\nU+554A GB2312 slot 0 "));
  // The last label of a band is not padded, hence the line break right after the slot.
  EXPECT_THAT(combined.out, HasSubstr("\n\nU+AC00 KOREAN slot 0\n"));
  // Slots count within the image that holds the glyph, not through the payload: 나 is 291 here as
  // it is in family 3.
  EXPECT_EQ(DrawnDots(bands, 3, 2), SlotDots(FontImageId::Korean, 291));
  EXPECT_EQ(DrawnDots(bands, 17, 0), SlotDots(FontImageId::Korean, 0));

  const Ran json = Fonts({"--json", "--show", "8", "가"});
  ASSERT_EQ(json.status, 0) << json.err;
  // The offset, unlike the slot, counts through the whole payload: slot 0 of the second image lies
  // at 565248, the size of FONT_GB2312 before it.
  EXPECT_THAT(json.out, HasSubstr(R"("family":8,"glyphs":[{"character":"가","code_point":"U+AC00",)"
                                  R"("image":"FONT_KOREAN","slot":0,"offset":565248,"bytes":")"));
  EXPECT_THAT(json.out, HasSubstr(R"("}],"missing":[]})"));
}

// A character the image lacks would not print as typed: named, not drawn, and the exit says so.
// A space is no such character: it prints blank.
TEST(FontsCommand, ShowNamesWhatTheImageDoesNotHold) {
  const Ran spaced = Fonts({"--show", "3", "가 가"});
  EXPECT_EQ(spaced.status, 0);
  EXPECT_EQ(spaced.err, "");
  const std::vector<std::u32string> band = Lines(spaced.out);
  ASSERT_EQ(band.size(), 15u) << spaced.out;
  // The space takes the middle place of the band, so the glyph after it keeps its position.
  EXPECT_EQ(DrawnDots(band, 3, 1), std::vector<std::string>(24, std::string(24, '.')));
  EXPECT_THAT(spaced.out, HasSubstr("U+0020 space"));
  const Ran spacedJson = Fonts({"--json", "--show", "3", " "});
  EXPECT_EQ(spacedJson.status, 0);
  // No slot is read for a space, so image, slot and offset are null, while the bytes are still
  // given, as zeros.
  EXPECT_THAT(spacedJson.out, HasSubstr(R"("glyphs":[{"character":" ","code_point":"U+0020",)"
                                        R"("image":null,"slot":null,"offset":null,"bytes":"000)"));
  EXPECT_THAT(spacedJson.out, HasSubstr(R"("missing":[])"));

  const Ran ran = Fonts({"--show", "3", "A가\t"});
  // One missing character is enough for status 1, even though 가 is held and drawn.
  EXPECT_EQ(ran.status, 1);
  // In the order of the text. The tab goes by its code point alone, as a control character is not
  // written to the terminal.
  EXPECT_EQ(ran.err,
            "vantorn: U+0041 'A' is not in FONT_KOREAN\n"
            "vantorn: U+0009 is not in FONT_KOREAN\n");
  const std::vector<std::u32string> lines = Lines(ran.out);
  ASSERT_EQ(lines.size(), 15u) << ran.out;
  // Missing characters leave no gap: 가 is second in the text but first in the band.
  EXPECT_EQ(lines[2], U"U+AC00 slot 0");
  EXPECT_EQ(DrawnDots(lines, 3, 0), SlotDots(FontImageId::Korean, 0));

  const Ran json = Fonts({"--json", "--show", "4", "가"});
  EXPECT_EQ(json.status, 1);
  EXPECT_THAT(json.out, HasSubstr(R"({"ok":false,)"));
  EXPECT_THAT(json.out, HasSubstr(R"("glyphs":[],"missing":[{"character":"가",)"
                                  R"("code_point":"U+AC00"}]})"));
}

TEST(FontsCommand, UsageErrors) {
  // Families 0 and 10 must be refused before Show, which looks up the entry without a range check
  // of its own. An empty --export must be refused early too, since RunFonts takes an empty folder
  // name as no export and would list the families.
  const std::vector<std::vector<std::string>> lines{
      {"--show", "0", "가"},
      {"--show", "10", "가"},
      {"--show", "3"},
      {"--show", "3", "가", "나"},
      {"--show", "3", ""},
      {"--show", "3", "\xff"},
      {"가"},
      {"--show", "3", "--export", "d", "가"},
      {"--export", ""},
  };
  for (const auto& line : lines) {
    const Ran ran = Fonts(line);
    EXPECT_EQ(ran.status, 2) << ::testing::PrintToString(line);
    EXPECT_THAT(ran.err, HasSubstr("Try 'vantorn --help'.")) << ::testing::PrintToString(line);
  }
}

TEST(FontsCommand, ExportWritesEachImageAndItsSheet) {
  testing_support::TempDir dir;
  const std::string out = dir / "fonts";
  std::filesystem::create_directory(out);
  // The folder and one of its files already exist: the export must accept the first and replace
  // the second whole.
  std::ofstream(out + "/FONT_KOREAN.bin") << "an older file";

  const Ran ran = Fonts({"--export", out});
  ASSERT_EQ(ran.status, 0) << ran.err;
  EXPECT_THAT(ran.out, HasSubstr(out + "/FONT_KOREAN_U.png  "));
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(out)) {
    ++files;
    EXPECT_THAT(entry.path().extension().string(), ::testing::AnyOf(".bin", ".png"))
        << entry.path();
  }
  // Eight images, a .bin and a .png each. Family 8 adds none, as it combines two images that are
  // counted already. A temporary left behind would fail this count and the extension check above.
  EXPECT_EQ(files, 16u);
  for (const FontImage& image : FontImages()) {
    const std::string base = out + "/" + std::string(image.name);
    EXPECT_TRUE(std::ranges::equal(FileBytes(base + ".bin"), image.bytes)) << image.name;

    const testing_support::Picture sheet = testing_support::ReadGreyPng(FileBytes(base + ".png"));
    ASSERT_EQ(sheet.error, "") << image.name;
    // Makes sure the 24 rows of the first glyph lie within the sheet before they are read below.
    EXPECT_GT(sheet.height, GlyphSheetOrigin(0).y + 24) << image.name;
    // The first glyph on the sheet is the image's slot 0.
    const SheetPoint origin = GlyphSheetOrigin(0);
    const auto slot0 = image.bytes.first(kGlyphSlotBytes);
    bool same = true;
    for (uint32_t row = 0; row < 24; ++row) {
      for (uint32_t column = 0; column < 24; ++column) {
        // A dot is a pixel of value 0, and a pixel of another value is none. The result is
        // gathered in one flag, so a wrong sheet gives one failure and not one for each of 576
        // pixels.
        same = same &&
               (sheet.At(origin.x + column, origin.y + row) == 0) == GlyphDot(slot0, row, column);
      }
    }
    EXPECT_TRUE(same) << image.name;
  }
}

TEST(FontsCommand, ExportToAFolderThatCannotBeWrittenNamesItAndWhy) {
  testing_support::TempDir dir;
  std::ofstream(dir / "file") << "not a folder";
  // The parent of the wanted folder is a plain file, so creating the folder fails before an image
  // is written.
  const Ran underFile = Fonts({"--export", dir / "file/fonts"});
  EXPECT_EQ(underFile.status, 1);
  EXPECT_THAT(underFile.err, HasSubstr(dir / "file/fonts"));
  EXPECT_THAT(underFile.err, HasSubstr("Not a directory"));

  // A folder in the way of the first file: the failure names the file, and no temporary is left.
  std::filesystem::create_directories(dir / "out/FONT_BIG5.bin/x");
  const Ran blocked = Fonts({"--export", dir / "out"});
  EXPECT_EQ(blocked.status, 1);
  EXPECT_THAT(blocked.err, HasSubstr(dir / "out/FONT_BIG5.bin: Is a directory"));
  // Only the blocking folder is left: the export stops at its first failure, so no later image is
  // written either.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "out"), {}), 1);
}

// Links another user left in the folder: one under a file's name is replaced, never written
// through; one under the name the file is first written to stops the export.
TEST(FontsCommand, ExportNeverWritesThroughALink) {
  testing_support::TempDir dir;
  const std::string victim = dir / "victim";
  std::ofstream(victim) << "precious";
  const std::string out = dir / "out";
  std::filesystem::create_directory(out);
  std::filesystem::create_symlink(victim, out + "/FONT_BIG5.bin");
  ASSERT_EQ(Fonts({"--export", out}).status, 0);
  // symlink_status looks at the entry itself; following the link would find the regular file
  // behind it and pass even if the link were still there.
  EXPECT_TRUE(
      std::filesystem::is_regular_file(std::filesystem::symlink_status(out + "/FONT_BIG5.bin")));

  // The temporary's name ends in the process id, which the test can foretell because the command
  // runs in its own process.
  const std::string temporary = out + "/FONT_BIG5.bin.tmp" + std::to_string(getpid());
  std::filesystem::create_symlink(victim, temporary);
  const Ran planted = Fonts({"--export", out});
  EXPECT_EQ(planted.status, 1);
  EXPECT_THAT(planted.err, HasSubstr(temporary + " already exists"));
  // Checked after both runs, so it covers the link that was replaced and the one that stopped the
  // export.
  EXPECT_EQ(FileBytes(victim), std::vector<uint8_t>({'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));
}

}  // namespace
