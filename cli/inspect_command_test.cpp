// `vantorn inspect` run as a process on files the test writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "testing/child_process.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using testing_support::ChildProcess;
using testing_support::kVantornBin;

// Writes small made-up firmware files and runs the real program on each, so the checks cover exit
// status and exact output together. GoogleTest builds a new fixture for each test, so the tests
// share no files.
class InspectCommand : public ::testing::Test {
 protected:
  // Makes size zero bytes and overwrites those from offset 100 with text. The size stays exact
  // only if size is at least 100 + text.size(); below 100, replace throws std::out_of_range.
  std::string File(const std::string& name, size_t size, std::string_view text) {
    std::string bytes(size, '\0');
    bytes.replace(100, text.size(), text);
    std::string path = dir_ / name;
    // The unnamed stream closes at the end of this statement, so the bytes are on disk before a
    // child process opens the path.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // EXPECT rather than ASSERT, since ASSERT's bare return does not compile in a function that
  // returns a value.
  std::string Json(const std::string& path, int status = 0) {
    ChildProcess run({kVantornBin, "--json", "inspect", path});
    EXPECT_EQ(run.Finish(15s), status) << run.err();
    return run.out();
  }

  testing_support::TempDir dir_;
};

TEST_F(InspectCommand, ReportsKindModelTagsAndTheStretchSent) {
  // One text gives both tags and the flag: _BX770, then 52, then the follow-up RM one character
  // later. The stretch sent is 491,520 of 524,288 bytes, leaving out the last 32,768.
  EXPECT_EQ(
      Json(File("a.fmw", 524'288, "_BX77052xRM")),
      R"({"ok":true,"outcome":"done","result":0,"messages":[],"size":524288,"kind":"tagged","model":12,)"
      R"("tags":["_BX770","_BX770RM"],"rm52":true,"image_offset":0,"image_size":491520,)"
      R"("mode_base":116,"reason":null})"
      "\n");
  // Here the stretch starts inside the file and runs to its end: 131,072 + 393,216 = 524,288.
  EXPECT_THAT(Json(File("b.fmw", 524'288, "_CEW58")),
              HasSubstr(R"("model":23,"tags":["_CEW58"],"rm52":false,"image_offset":131072,)"
                        R"("image_size":393216,"mode_base":148,"reason":null})"));
  // The job refuses what it has no stretch for: a failure, so a script can check a file.
  EXPECT_THAT(Json(File("c.fmw", 524'288, ""), 1),
              HasSubstr(R"("kind":"tagged","model":0,"tags":[],"rm52":false,)"
                        R"("image_offset":null,"image_size":null,"mode_base":null,)"
                        R"("reason":"no known model tag"})"));
  // The marker Qox makes a file of another size acceptable, and it goes whole. The model stays 0
  // because the scan sees only the bytes, not the name.
  EXPECT_THAT(Json(File("BX550.fmw", 20'012, "Qox")),
              HasSubstr(R"("size":20012,"kind":"marked","model":0,"tags":[],"rm52":false,)"
                        R"("image_offset":0,"image_size":20012,"mode_base":null,"reason":null})"));
  // Same size without the marker: tags stays empty despite _UPO, as only an image of the tagged
  // size is scanned for tags.
  EXPECT_THAT(Json(File("d.bin", 20'012, "_UPO"), 1),
              HasSubstr(R"("kind":"rejected","model":0,"tags":[],"rm52":false,)"
                        R"("image_offset":null,"image_size":null,"mode_base":null,)"
                        R"("reason":"it is 20,012 bytes, not the 524,288 of a tagged image, and )"
                        R"(carries no marker \"Qox\""})"));
  // Each refusal says why, and a file without a tag says so rather than showing a code of 0.
  const std::string empty = dir_ / "empty.bin";
  // Braces are needed: with parentheses this would declare a variable named empty. File() cannot
  // make an empty file, as its offset of 100 would be out of range.
  std::ofstream{empty};
  const struct {
    std::string path;
    std::string lines;
  } refusals[] = {
      {File("f.bin", 1000, ""),
       "kind        rejected\nrm52        no (the digits 52 before "
       "the follow-up of _BX770RM, which let the firmware job send the file to a printer of model "
       "code 10 too)\nimage       none: the firmware job refuses this file: it is 1,000 bytes, not "
       "the 524,288 of a tagged image, and carries no marker \"Qox\"\n"},
      {empty, "image       none: the firmware job refuses this file: the file is empty\n"},
      {File("g.fmw", 524'288, ""),
       "kind        tagged\nmodel       no known model tag\nrm52        no (the digits 52 "},
  };
  for (const auto& r : refusals) {
    ChildProcess refused({kVantornBin, "inspect", r.path});
    EXPECT_EQ(refused.Finish(15s), 1) << r.path;
    EXPECT_THAT(refused.out(), HasSubstr(r.lines)) << r.path;
  }

  // The follow-up QZ counts although a blank separates it from _M31.
  ChildProcess text({kVantornBin, "inspect", File("e.fmw", 524'288, "_M31 QZ")});
  ASSERT_EQ(text.Finish(15s), 0) << text.err();
  EXPECT_THAT(text.out(),
              HasSubstr("kind        tagged\nmodel       3\ntags        _M31 _M31QZ\n"));
  EXPECT_THAT(text.out(), HasSubstr("image       327680 bytes from offset 0\nmode base   100\n"));
}

TEST_F(InspectCommand, WhatItCannotTakeFailsWithAReason) {
  const std::string loop = dir_ / "loop.fmw";
  // The link's relative target is itself, so opening it never reaches a file.
  ASSERT_EQ(symlink("loop.fmw", loop.c_str()), 0);
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {dir_.path(), "it is a folder"},
      {dir_ / "missing.fmw", "No such file or directory"},
      {loop, "its symbolic links go round in a loop"},
  };
  for (const auto& c : cases) {
    ChildProcess run({kVantornBin, "inspect", c.path});
    EXPECT_EQ(run.Finish(15s), 1);
    EXPECT_THAT(run.err(), HasSubstr("File Open Failed."));
    EXPECT_THAT(run.err(), HasSubstr(c.path + ": " + c.reason + "\n"));
  }
  // A missing argument exits with 2, apart from the 1 of a file that fails.
  ChildProcess usage({kVantornBin, "inspect"});
  EXPECT_EQ(usage.Finish(15s), 2);
}

}  // namespace
