// FILE OPEN on Windows: a DOS device is refused by its name before anything opens it (opening a
// COM port raises its control lines), a folder and a file another program is writing are refused,
// and a file that stays put is taken whole.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/firmware_file.h"

// After the project's headers: its macros would rename their members.
#include "util/win32.h"

namespace {

using ::testing::IsEmpty;

TEST(ReadFirmwareFileWin32, RefusesWhatIsNotAFileThatStaysPut) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("vantorn-file-select-" + std::to_string(GetCurrentProcessId()));
  std::filesystem::create_directories(dir);
  const std::string written = (dir / "written.fmw").string();
  const HANDLE writer = CreateFileA(written.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);

  const struct {
    std::string path;
    std::string error;  // "" when any reason of the system's will do
  } cases[] = {
      {dir.string(), "it is a folder"},
      {"NUL", "it is not a regular file"},
      {"COM1", "it is not a regular file"},
      {"\\\\.\\COM1", "it is not a regular file"},
      {(dir / "missing.fmw").string(), ""},
      // Held open for writing by another program, it could change while it is read.
      {written, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const FirmwareFileRead read = ReadFirmwareFile(c.path);
    if (c.error.empty()) {
      EXPECT_NE(read.error, "");
    } else {
      EXPECT_EQ(read.error, c.error);
    }
    EXPECT_THAT(read.bytes, IsEmpty());
    EXPECT_NE(read.refusedAs, DetailId::FileTooLong);
  }
  CloseHandle(writer);

  for (const std::string& bytes : {std::string(), std::string("Qox\0\xff\r\n", 7)}) {
    const std::string path = (dir / "plain.fmw").string();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    const FirmwareFileRead read = ReadFirmwareFile(path);
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()), bytes);
  }
  const FirmwareFileRead large = ReadFirmwareFile((dir / "plain.fmw").string(), 6);
  EXPECT_EQ(large.refusedAs, DetailId::FileTooLong);
  EXPECT_THAT(large.bytes, IsEmpty());
  std::filesystem::remove_all(dir);
}

}  // namespace
