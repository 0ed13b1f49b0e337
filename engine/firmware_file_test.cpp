// Reading the chosen file and what FILE OPEN makes of it.
#include "engine/firmware_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/job_window.h"
#include "engine/model_tag_scan.h"
#include "printer/model_rules.h"
#include "testing/temp_dir.h"

namespace {

using ::testing::IsEmpty;

std::vector<uint8_t> Image(size_t size, std::string_view text = {}, size_t offset = 10) {
  std::vector<uint8_t> bytes(size, 0);
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  return bytes;
}

// Each choice starts from the one before it: a marked file keeps the code chosen before (unless a
// module's), a rejected one keeps the kind, a module's file keeps the kind for the firmware job.
TEST(SelectFirmware, EachChoiceFromTheOneBefore) {
  FileSelection before;
  before.kind = kMarkedFileKind;
  FileSelection tagged = SelectFirmware(before, "/f/P.fmw", Image(kTaggedImageSize, "_BX77052xRM"));
  EXPECT_EQ(tagged.path, "/f/P.fmw");
  EXPECT_EQ(tagged.name, "P.fmw");
  EXPECT_EQ(tagged.model, 12);
  EXPECT_EQ(tagged.kind, 0);
  EXPECT_TRUE(tagged.rm52);
  EXPECT_EQ(tagged.bytes.size(), kTaggedImageSize);
  // The flag belongs to the file chosen now.
  EXPECT_FALSE(SelectFirmware(tagged, "/f/Q.fmw", Image(kTaggedImageSize, "_UPO")).rm52);

  before = {};
  before.model = 30;
  const FileSelection marked =
      SelectFirmware(before, "/f/BX550.fmw", Image(100'000, "Qox", 50'000));
  EXPECT_EQ(marked.kind, kMarkedFileKind);
  EXPECT_EQ(marked.model, 30);
  EXPECT_EQ(marked.name, "BX550.fmw");
  EXPECT_EQ(SelectFirmware(marked, "/f/T.fmw", Image(kTaggedImageSize)).kind, 0);

  const FileSelection rejected =
      SelectFirmware(marked, "/f/short.fmw", Image(kTaggedImageSize - 1, "_M31"));
  EXPECT_EQ(rejected.path, "");
  EXPECT_EQ(rejected.name, "");
  EXPECT_EQ(rejected.model, 0);
  EXPECT_EQ(rejected.kind, kMarkedFileKind) << "kept from before";

  const FileSelection module = SelectModule(marked, "/f/bt.bin", Image(5000, "_W66J"), 50);
  EXPECT_EQ(module.name, "bt.bin");
  EXPECT_EQ(module.model, 50);
  EXPECT_EQ(module.fmwModel, 50);
  EXPECT_EQ(module.kind, kMarkedFileKind) << "kept, as the firmware job alone reads it";
  EXPECT_FALSE(module.rm52);
  // A marked file after a module's does not inherit the module's code.
  const FileSelection after = SelectFirmware(module, "/f/m.fmw", Image(100'000, "Qox", 50'000));
  EXPECT_EQ(after.model, 0);
  EXPECT_EQ(after.fmwModel, 0);
}

// What is not a file whose bytes stay put is refused with the reason, without waiting on it. The
// kernel's own files stand in for files written while they are read, as both kinds are there for
// certain: /proc's say they hold 0 bytes and give more, sysfs's say 4096 and give fewer.
TEST(ReadFirmwareFile, RefusesWhatIsNotAFileThatStaysPut) {
  testing_support::TempDir dir;
  const std::string loop = dir / "loop.fmw";
  ASSERT_EQ(symlink("loop2.fmw", loop.c_str()), 0);
  ASSERT_EQ(symlink("loop.fmw", (dir / "loop2.fmw").c_str()), 0);
  const std::string fifo = dir / "fifo.fmw";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string linkToDevice = dir / "null.fmw";
  ASSERT_EQ(symlink("/dev/null", linkToDevice.c_str()), 0);

  // The tool's own reasons in the window's language too; the system's words stay as they are.
  const struct {
    std::string path;
    std::string error;
    std::string korean;
  } cases[] = {
      {loop, "its symbolic links go round in a loop", "its symbolic links go round in a loop"},
      {dir.path(), "it is a folder", "폴더입니다."},
      {fifo, "it is not a regular file", "일반 파일이 아닙니다."},
      {"/dev/null", "it is not a regular file", "일반 파일이 아닙니다."},
      {linkToDevice, "it is not a regular file", "일반 파일이 아닙니다."},
      {"/proc/self/status", "the file changed while it was read",
       "파일을 읽는 동안 파일이 바뀌었습니다."},
      {"/sys/devices/system/cpu/online", "the file changed while it was read",
       "파일을 읽는 동안 파일이 바뀌었습니다."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const FirmwareFileRead read = ReadFirmwareFile(c.path);
    EXPECT_EQ(read.error, c.error);
    EXPECT_EQ(FileReadError(read, true), c.korean);
    EXPECT_THAT(read.bytes, IsEmpty());
    EXPECT_NE(read.refusedAs, DetailId::FileTooLong);
  }

  // A file that stays put is taken whole, however small.
  for (const std::string& bytes : {std::string(), std::string("Qox\0\xff", 5)}) {
    const std::string path = dir / "plain.fmw";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    const FirmwareFileRead read = ReadFirmwareFile(path);
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()), bytes);
  }
}

}  // namespace
