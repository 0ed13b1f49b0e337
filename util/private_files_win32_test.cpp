#include <io.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "testing/file_text.h"
#include "testing/temp_dir.h"
#include "util/private_files.h"

namespace {

void Write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A file that was there is never written over; a new one takes the bytes as they are given, and
// a replaced one is replaced whole, with nothing left beside it.
TEST(PrivateFilesWin32, CreatesNewFilesAndReplacesWholeFiles) {
  testing_support::TempDir dir;
  const std::string victim = dir / "victim";
  Write(victim, "precious");
  const Result<int, FileError> refused = CreateNewFile(victim);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.failure().reason,
            victim + " already exists; name a new file (nothing is written over one)");
  EXPECT_EQ(CreateNewFile(dir / "absent/new").failure().code, FileError::kFileMissing);
  EXPECT_EQ(testing_support::FileText(victim), "precious");
  // A device is there already too: a trace must not go out on a port.
  for (const std::string& device : {std::string("NUL"), dir / "com1.log"}) {
    const Result<int, FileError> opened = CreateNewFile(device);
    ASSERT_FALSE(opened) << device;
    EXPECT_EQ(opened.failure().reason,
              device + " names a device; name a new file (nothing is written to one)");
  }

  const Result<int, FileError> fd = CreateNewFile(dir / "new");
  ASSERT_TRUE(fd) << fd.failure().reason;
  EXPECT_EQ(_write(fd.value(), "a\nb", 3), 3);
  EXPECT_EQ(_close(fd.value()), 0);
  EXPECT_EQ(testing_support::FileText(dir / "new"), "a\nb");

  const Result<void, FileError> replaced = ReplaceFile(victim, "new\r\n", 5);
  ASSERT_TRUE(replaced) << replaced.failure().reason;
  EXPECT_EQ(testing_support::FileText(victim), "new\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2)
      << "no temporary file left";
}

// Devices are refused before they are opened, under whatever name Windows finds them.
TEST(PrivateFilesWin32, ReadsARegularFileWithinItsLimitAndRefusesTheRest) {
  testing_support::TempDir dir;
  Write(dir / "small", "0123456789");
  struct Case {
    std::string path;
    size_t limit;
    std::optional<FileError> code;  // nothing: read
  };
  const Case cases[] = {{dir / "small", 10, std::nullopt},
                        {dir / "small", 9, FileError::kFileRefused},
                        {dir.path(), 10, FileError::kFileRefused},
                        {"NUL", 10, FileError::kFileRefused},
                        {dir / "COM1", 10, FileError::kFileRefused},
                        {"\\\\.\\COM1", 10, FileError::kFileRefused},
                        {dir / "absent", 10, FileError::kFileMissing}};
  for (const Case& c : cases) {
    const Result<std::string, FileError> read = ReadSmallFile(c.path, c.limit);
    if (!c.code) {
      ASSERT_TRUE(read) << read.failure().reason;
      EXPECT_EQ(read.value(), "0123456789");
    } else {
      ASSERT_FALSE(read) << c.path;
      EXPECT_EQ(read.failure().code, *c.code) << c.path << ": " << read.failure().reason;
      EXPECT_NE(read.failure().reason.find(c.path), std::string::npos);
    }
  }
  EXPECT_TRUE(CheckPrivatePath(dir / "small"));
  EXPECT_EQ(CheckPrivatePath(dir / "absent").failure().code, FileError::kFileMissing);
}

}  // namespace
