#include "util/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "testing/temp_dir.h"

namespace {

std::string Content(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Neither a planted link nor a file that was there is ever written through or over.
TEST(CreateNewFile, MakesAPrivateFileAndNeverTakesAnExistingName) {
  testing_support::TempDir dir;
  const std::string victim = dir / "victim";
  Write(victim, "precious");
  ASSERT_EQ(symlink(victim.c_str(), (dir / "link").c_str()), 0);
  for (const std::string& name : {victim, dir / "link"}) {
    const Result<int, FileError> fd = CreateNewFile(name);
    ASSERT_FALSE(fd) << name;
    EXPECT_NE(fd.failure().reason.find("already exists"), std::string::npos);
  }
  EXPECT_EQ(Content(victim), "precious");

  const Result<int, FileError> fd = CreateNewFile(dir / "new");
  ASSERT_TRUE(fd) << fd.failure().reason;
  close(fd.value());
  struct stat info {};
  ASSERT_EQ(stat((dir / "new").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(ReplaceFile, ReplacesALinkInsteadOfWritingThroughIt) {
  testing_support::TempDir dir;
  const std::string victim = dir / "victim";
  Write(victim, "precious");
  const std::string target = dir / "out.bin";
  ASSERT_EQ(symlink(victim.c_str(), target.c_str()), 0);
  ASSERT_TRUE(ReplaceFile(target, "new", 3));
  EXPECT_EQ(Content(victim), "precious");
  EXPECT_EQ(Content(target), "new");
  struct stat info {};
  ASSERT_EQ(lstat(target.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(ReadSmallFile, ReadsARegularFileWithinItsLimitAndRefusesTheRest) {
  testing_support::TempDir dir;
  Write(dir / "small", "0123456789");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  struct Case {
    std::string path;
    size_t limit;
    std::optional<FileError> code;  // nothing: read
  };
  const Case cases[] = {
      {dir / "small", 10, std::nullopt},
      {dir / "small", 9, FileError::kFileRefused},
      {dir / "fifo", 10, FileError::kFileRefused},  // without a writer: never waited on
      {dir.path(), 10, FileError::kFileRefused},
      {"/dev/zero", 10, FileError::kFileRefused},
      {dir / "absent", 10, FileError::kFileMissing}};
  for (const Case& c : cases) {
    const Result<std::string, FileError> read = ReadSmallFile(c.path, c.limit);
    if (!c.code) {
      ASSERT_TRUE(read) << read.failure().reason;
      EXPECT_EQ(read.value(), "0123456789");
    } else {
      ASSERT_FALSE(read) << c.path;
      EXPECT_EQ(read.failure().code, *c.code) << c.path;
      EXPECT_NE(read.failure().reason.find(c.path), std::string::npos);
    }
  }
}

TEST(CheckPrivate, RefusesWhatOthersMayChange) {
  testing_support::TempDir dir;
  EXPECT_TRUE(CheckPrivatePath(dir.path()));
  ASSERT_EQ(chmod(dir.path().c_str(), 0770), 0);
  const Result<void, FileError> shared = CheckPrivatePath(dir.path());
  ASSERT_FALSE(shared);
  EXPECT_NE(shared.failure().reason.find("mode 0770"), std::string::npos);
  ASSERT_EQ(chmod(dir.path().c_str(), 0700), 0);
  if (geteuid() == 0) {
    ASSERT_EQ(chown(dir.path().c_str(), 65534, 65534), 0);
    const Result<void, FileError> foreign = CheckPrivatePath(dir.path());
    ASSERT_FALSE(foreign);
    EXPECT_NE(foreign.failure().reason.find("belongs to"), std::string::npos);
    ASSERT_EQ(chown(dir.path().c_str(), 0, 0), 0);
  }
}

}  // namespace
