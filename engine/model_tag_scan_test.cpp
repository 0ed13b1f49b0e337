/*
 * Runs the tag search and the whole-file scan over small buffers and full-size images built in
 * memory. Text and Fixture make the bytes, the tables pair them with the expected result, and each
 * loop names the failing row. The FindTag rows sit on either side of the start limit, the end of
 * the data and the follow-up window; the ScanFirmwareFile rows check how those hits add up to a
 * kind, a model and a list of tags.
 */
#include "engine/model_tag_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Takes a string_view, so a literal's closing NUL is left out and the buffer ends with the last
// character; the rows about running past the end need that.
Bytes Text(std::string_view text) {
  return {text.begin(), text.end()};
}

// A buffer of size zero bytes with each text written at its offset.
Bytes Fixture(size_t size, std::initializer_list<std::pair<size_t, std::string_view>> texts) {
  Bytes bytes(size);
  // The buffer does not grow here: each offset plus its text's length must stay within size.
  for (const auto& [offset, text] : texts)
    std::copy(text.begin(), text.end(), bytes.begin() + offset);
  return bytes;
}

TEST(FindTag, WindowEdgesAndRestarts) {
  const struct {
    std::string name;
    Bytes data;
    std::string_view tag;
    size_t limit;
    int found;
    bool rm52;
  } cases[] = {
      {"plain at the last start position", Fixture(13, {{9, "_UPO"}}), "_UPO", 10, 1, false},
      {"plain at the limit", Fixture(14, {{10, "_UPO"}}), "_UPO", 10, 0, false},
      {"plain running past the end", Text("xx_UP"), "_UPO", 5, 0, false},
      {"plain limit beyond the data", Text("xx_UP"), "_UP", 100, 1, false},
      {"case matters", Text("_upo"), "_UPO", 4, 0, false},
      {"follow-up right after the prefix", Text("_M31QZ"), "_M31QZ", 6, 1, false},
      {"follow-up 14 after", Fixture(20, {{0, "_M31"}, {14, "QZ"}}), "_M31QZ", 20, 1, false},
      {"follow-up 15 after", Fixture(20, {{0, "_M31"}, {15, "QZ"}}), "_M31QZ", 20, 1, false},
      {"follow-up 16 after", Fixture(20, {{0, "_M31"}, {16, "QZ"}}), "_M31QZ", 20, 0, false},
      {"follow-up running past the end", Fixture(16, {{0, "_M31"}, {15, "Q"}}), "_M31QZ", 16, 0,
       false},
      {"follow-up beyond the limit counts", Fixture(20, {{0, "_M31"}, {10, "QZ"}}), "_M31QZ", 1, 1,
       false},
      {"prefix at the limit", Fixture(20, {{1, "_M31"}, {10, "QZ"}}), "_M31QZ", 1, 0, false},
      // A miss skips 16 positions, past a second prefix whose follow-up is in its own window.
      {"restart skips a later prefix", Fixture(40, {{0, "_M31"}, {5, "_M31"}, {17, "QZ"}}),
       "_M31QZ", 40, 0, false},
      {"restart after a miss finds the next prefix",
       Fixture(60, {{0, "_M31"}, {20, "_M31"}, {30, "QZ"}}), "_M31QZ", 60, 1, false},
      {"digits 52 before the follow-up", Text("_BX77052xRM"), "_BX770RM", 11, 1, true},
      {"no digits", Text("_BX770xxxRM"), "_BX770RM", 11, 1, false},
      {"digits right before the follow-up", Text("_BX770x52RM"), "_BX770RM", 11, 1, false},
      {"digits at a later hit", Text("_BX770RM_BX77052xRM"), "_BX770RM", 19, 1, true},
      {"digits without a follow-up", Text("_BX77052x"), "_BX770RM", 9, 0, false},
      {"digits before another tag's follow-up", Text("_M3152xQZ"), "_M31QZ", 9, 1, false},
  };
  for (const auto& c : cases) {
    // Starts at false for each row, because FindTag leaves a flag that is already true as it is.
    bool rm52 = false;
    EXPECT_EQ(FindTag(c.data, c.tag, c.limit, rm52), c.found) << c.name;
    EXPECT_EQ(rm52, c.rm52) << c.name;
  }
}

// The text has no digits before its follow-up, so the hit itself gives no reason to set the flag;
// it is still true only because it was true on entry.
TEST(FindTag, NeverClearsTheFlag) {
  bool rm52 = true;
  EXPECT_EQ(FindTag(Text("_BX770RM"), "_BX770RM", 8, rm52), 1);
  EXPECT_TRUE(rm52);
}

// Tags come out in step order, not file order: _NA72 lies before _M31 in the second row, yet is
// listed after it and gives the model, 24. In the _M31QZ rows the follow-up is 24 - 10 = 14 bytes
// on and hits, or 26 - 10 = 16 bytes on and misses, which leaves model 1 from the plain _M31.
TEST(ScanFirmwareFile, TaggedImagesLastHitWins) {
  using Tags = std::vector<std::string_view>;
  const struct {  // NOLINT(clang-analyzer-optin.performance.Padding): a table reads in its order
    std::string name;
    std::initializer_list<std::pair<size_t, std::string_view>> texts;
    int model;
    Tags tags;
    bool rm52;
  } cases[] = {
      {"no tag", {}, 0, {}, false},
      {"_M31 and _NA72", {{100, "_NA72"}, {5000, "_M31"}}, 24, {"_M31", "_NA72"}, false},
      {"_M31QZ follow-up 14 after", {{10, "_M31"}, {24, "QZ"}}, 3, {"_M31", "_M31QZ"}, false},
      {"_M31QZ follow-up 16 after", {{10, "_M31"}, {26, "QZ"}}, 1, {"_M31"}, false},
      {"_BX770 52 x RM", {{10, "_BX77052xRM"}}, 12, {"_BX770", "_BX770RM"}, true},
      {"_BX770 without digits", {{10, "_BX770abcRM"}}, 12, {"_BX770", "_BX770RM"}, false},
      {"_BX770JD", {{10, "_BX770JD"}}, 11, {"_BX770", "_BX770JD"}, false},
      {"_UPO", {{10, "_UPO"}}, 21, {"_UPO"}, false},
      {"_LIM9 at the very end", {{kTaggedImageSize - 5, "_LIM9"}}, 47, {"_LIM9"}, false},
      {"_LIM9 running past the end", {{kTaggedImageSize - 4, "_LIM"}}, 0, {}, false},
  };
  for (const auto& c : cases) {
    const FileScan scan = ScanFirmwareFile(Fixture(kTaggedImageSize, c.texts));
    EXPECT_EQ(scan.kind, FileKind::Tagged) << c.name;
    EXPECT_EQ(scan.model, c.model) << c.name;
    EXPECT_EQ(scan.tags, c.tags) << c.name;
    EXPECT_EQ(scan.rm52, c.rm52) << c.name;
  }
}

TEST(ScanFirmwareFile, OtherSizesNeedTheMarker) {
  // One byte short of a tagged image, so the tag inside does not count.
  EXPECT_EQ(ScanFirmwareFile(Fixture(kTaggedImageSize - 1, {{10, "_M31"}})).kind,
            FileKind::Rejected);
  // The marker fills the last three bytes, 99,997 to 99,999; two rows down, its first two
  // characters at 99,998 are cut off by the end of the file and do not count.
  const FileScan marked = ScanFirmwareFile(Fixture(100'000, {{99'997, "Qox"}, {10, "_M31"}}));
  EXPECT_EQ(marked.kind, FileKind::Marked);
  EXPECT_EQ(marked.model, 0) << "only a tagged image is scanned for tags";
  EXPECT_EQ(ScanFirmwareFile(Fixture(100'000, {{99'998, "Qo"}})).kind, FileKind::Rejected);
  EXPECT_EQ(ScanFirmwareFile(Text("qox")).kind, FileKind::Rejected);
  // With no bytes the limit is 0 too, and the search ends before it looks at any data.
  EXPECT_EQ(ScanFirmwareFile({}).kind, FileKind::Rejected);
  EXPECT_EQ(ScanFirmwareFile(Text("Qox")).kind, FileKind::Marked);
}

}  // namespace
