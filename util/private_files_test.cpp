#include "util/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "testing/file_text.h"
#include "testing/temp_dir.h"

namespace {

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
  EXPECT_EQ(testing_support::FileText(victim), "precious");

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
  EXPECT_EQ(testing_support::FileText(victim), "precious");
  EXPECT_EQ(testing_support::FileText(target), "new");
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

// Another user of the machine, as root sees one: their folder and their links.
constexpr uid_t kOtherUser = 65534;

// A folder of another user's, M, holding their link "dir" to a folder of root's (victim), and
// their real folder "own": the walk must not be led through the link, wherever on a path it is.
class ForeignFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to stand for two users";
    ASSERT_EQ(mkdir(victim_.c_str(), 0700), 0);
    Write(victim_ + "/secret", "root:hash\n");
    ASSERT_EQ(mkdir(m_.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((m_ + "/own").c_str(), 0755), 0);
    ASSERT_EQ(symlink(victim_.c_str(), (m_ + "/dir").c_str()), 0);
    ASSERT_EQ(symlink((victim_ + "/secret").c_str(), (m_ + "/secret").c_str()), 0);
    for (const char* name : {"", "/own", "/dir", "/secret"})
      ASSERT_EQ(lchown((m_ + name).c_str(), kOtherUser, kOtherUser), 0);
    // Root's own link to its folder is followed as before.
    ASSERT_EQ(symlink(victim_.c_str(), (dir_ / "mine").c_str()), 0);
  }

  testing_support::TempDir dir_;
  const std::string victim_ = dir_ / "victim";
  const std::string m_ = dir_ / "M";
};

// Every way a path is written: the trace (a new file), the exports and payloads (a folder made,
// then files replaced), the simulator's streams (util's stream over the new file).
TEST_F(ForeignFolder, NoWriteIsLedThroughAnotherUsersLink) {
  const auto create = [](const std::string& path) -> Result<void, FileError> {
    const Result<int, FileError> fd = CreateNewFile(path);
    if (!fd) return fd.failure();
    close(fd.value());
    return {};
  };
  const auto replace = [](const std::string& path) { return ReplaceFile(path, "new", 3); };
  const auto stream = [](const std::string& path) -> Result<void, FileError> {
    const Result<std::FILE*, FileError> file = CreateNewStream(path);
    if (!file) return file.failure();
    std::fclose(file.value());
    return {};
  };
  struct Case {
    const char* how;
    std::function<Result<void, FileError>(const std::string&)> write;
    std::string path;
    bool written;
  };
  const Case cases[] = {
      {"create", create, m_ + "/dir/trace.txt", false},
      {"create", create, m_ + "/dir/../dir/x/../trace.txt", false},
      {"replace", replace, m_ + "/dir/FONT_BIG5.bin", false},
      {"folders", MakeFolders, m_ + "/dir/expdir", false},
      {"stream", stream, m_ + "/dir/rec", false},
      // What is not a foreign link on the way is written as before: root's own link, another
      // user's real folder, a link at the name itself that a replacement replaces.
      {"create", create, dir_ / "mine/root-trace.txt", true},
      {"create", create, m_ + "/own/trace.txt", true},
      {"folders", MakeFolders, m_ + "/own/a/b", true},
      {"replace", replace, m_ + "/secret", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.how) + " " + c.path);
    const Result<void, FileError> written = c.write(c.path);
    EXPECT_EQ(written.ok(), c.written);
    if (!c.written) {
      EXPECT_THAT(written.failure().reason,
                  ::testing::HasSubstr("dir is a symbolic link that belongs to nobody, and no "
                                       "path is followed through another user's link"));
    }
  }
  EXPECT_EQ(testing_support::FileText(victim_ + "/secret"), "root:hash\n");
  struct stat info {};
  for (const char* name : {"/trace.txt", "/FONT_BIG5.bin", "/expdir", "/rec"})
    EXPECT_NE(lstat((victim_ + name).c_str(), &info), 0) << name;
}

// As root, a file read (settings, a targets list, a discover list) is root's own, in a folder no
// other user may change, and reached through no other user's link.
TEST_F(ForeignFolder, RootReadsOnlyItsOwnFiles) {
  Write(m_ + "/own/theirs.conf", "font_scramble_key = 00\n");
  ASSERT_EQ(chown((m_ + "/own/theirs.conf").c_str(), kOtherUser, kOtherUser), 0);
  Write(m_ + "/own/roots.conf", "x\n");
  Write(dir_ / "shared.conf", "x\n");
  ASSERT_EQ(chmod((dir_ / "shared.conf").c_str(), 0664), 0);
  const std::string sticky = dir_ / "sticky";
  ASSERT_EQ(mkdir(sticky.c_str(), 0700), 0);
  ASSERT_EQ(chmod(sticky.c_str(), 01777), 0);
  Write(sticky + "/roots.conf", "x\n");
  Write(dir_ / "mine.conf", "x\n");
  struct Case {
    std::string path;
    std::string refusal;  // "": read
  };
  const Case cases[] = {
      {m_ + "/secret", "secret is a symbolic link that belongs to nobody"},
      {m_ + "/dir/secret", "dir is a symbolic link that belongs to nobody"},
      {m_ + "/own/theirs.conf", "theirs.conf belongs to nobody, not to root who runs this"},
      {m_ + "/own/roots.conf", "the folder of " + m_ + "/own/roots.conf belongs to nobody"},
      {dir_ / "shared.conf", "may be changed by other users (mode 0664)"},
      {sticky + "/roots.conf", ""},
      {dir_ / "mine/secret", ""},
      {dir_ / "mine.conf", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Result<std::string, FileError> read = ReadSmallFile(c.path, 100);
    if (c.refusal.empty()) {
      EXPECT_TRUE(read) << read.failure().reason;
    } else {
      ASSERT_FALSE(read);
      EXPECT_THAT(read.failure().reason, ::testing::HasSubstr(c.refusal));
      EXPECT_THAT(read.failure().reason, ::testing::Not(::testing::HasSubstr("root:hash")));
    }
  }
}

}  // namespace
