#include "util/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "testing/scoped_env.h"
#include "testing/temp_dir.h"

namespace {

using testing_support::ScopedEnv;
using testing_support::TempDir;

void Write(const std::string& path, const std::string& text) {
  std::ofstream(path) << text;
}

class SettingsTest : public ::testing::Test {
 protected:
  TempDir dir_;
  std::string user_ = dir_ / "user.conf";
  std::string machine_ = dir_ / "machine.conf";
  ScopedEnv env_{"VANTORN_TEST_SETTING", nullptr};
};

TEST_F(SettingsTest, EnvironmentThenUserThenMachine) {
  Write(machine_, "colour = blue\n");
  auto read = [&] { return ReadSetting("VANTORN_TEST_SETTING", "colour", {user_, machine_}); };
  EXPECT_EQ(read().value()->value, "blue");
  EXPECT_EQ(read().value()->where, machine_ + " line 1");

  Write(user_, "# colour = grey\n\n  other=1\n colour =  red  # mine\r\n");
  EXPECT_EQ(read().value()->value, "red");
  EXPECT_EQ(read().value()->where, user_ + " line 4");

  ScopedEnv set{"VANTORN_TEST_SETTING", "green"};
  EXPECT_EQ(read().value()->value, "green");
  EXPECT_EQ(read().value()->where, "the environment variable VANTORN_TEST_SETTING");
}

TEST_F(SettingsTest, NothingWhenNoFileNamesIt) {
  Write(user_, "colourful = yes\n");
  auto read = ReadSetting("VANTORN_TEST_SETTING", "colour", {user_, dir_ / "absent/x.conf"});
  ASSERT_TRUE(read.ok());
  EXPECT_FALSE(read.value().has_value());
}

// A misspelt name would leave its setting unset without a word: each line naming no setting is
// warned of by file and line, and files that are absent or are no configuration file give none.
TEST_F(SettingsTest, LinesNamingNoSettingAreNamedByFileAndLine) {
  Write(user_, "# font_scramble_kee = 1\nfont_scramble_kee = 00\nfont_scramble_key = 11\n");
  Write(machine_, "colour = red\n");
  EXPECT_EQ(UnknownSettingLines({user_, dir_ / "absent.conf", dir_.path(), machine_}),
            (std::vector<std::string>{
                user_ + " line 2: font_scramble_kee is no setting (the settings: "
                        "font_scramble_key); the line is ignored",
                machine_ + " line 1: colour is no setting (the settings: font_scramble_key); the "
                           "line is ignored"}));
}

// A file that is there but cannot be taken as one stops the search rather than falling through
// to another value, never blocks, and is not read into memory when it is huge.
TEST_F(SettingsTest, UnreadableFileFails) {
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  const std::string huge = dir_ / "huge.conf";
  Write(huge, "colour = red\n");
  ASSERT_EQ(truncate(huge.c_str(), off_t{20} << 30), 0);
  for (const std::string& path : {dir_.path(), dir_ / "fifo", huge}) {
    Write(machine_, "colour = blue\n");
    auto read = ReadSetting("VANTORN_TEST_SETTING", "colour", {path, machine_});
    ASSERT_FALSE(read.ok()) << path;
    EXPECT_NE(read.failure().reason.find(path), std::string::npos) << read.failure().reason;
  }
}

// Root run with another user's XDG_CONFIG_HOME (su without -) must not take that user's key ahead
// of the machine's: as root a settings file is read only when root owns it, in a folder that
// only root may change; else the search stops and says why.
TEST_F(SettingsTest, RootReadsNoOtherUsersSettings) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to stand for two users";
  const std::string home = dir_ / "alice";
  ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((home + "/vantorn").c_str(), 0755), 0);
  const std::string theirs = home + "/vantorn/vantorn.conf";
  Write(theirs, "colour = red\n");
  Write(machine_, "colour = blue\n");
  ScopedEnv config{"XDG_CONFIG_HOME", home.c_str()};
  ASSERT_EQ(SettingFiles().front(), theirs);
  struct Case {
    const char* owned;  // who owns the file and the folder that holds it
    std::string refusal;
  };
  const Case cases[] = {
      {"", ""},
      {"file", theirs + " belongs to nobody, not to root who runs this"},
      {"folder", "the folder of " + theirs + " belongs to nobody"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.owned);
    const std::string owned = c.owned;
    ASSERT_EQ(chown(theirs.c_str(), owned == "file" ? 65534 : 0, 0), 0);
    ASSERT_EQ(chown((home + "/vantorn").c_str(), owned == "folder" ? 65534 : 0, 0), 0);
    auto read = ReadSetting("VANTORN_TEST_SETTING", "colour", {theirs, machine_});
    if (c.refusal.empty()) {
      ASSERT_TRUE(read.ok()) << read.failure().reason;
      EXPECT_EQ(read.value()->value, "red");
    } else {
      ASSERT_FALSE(read.ok());
      EXPECT_NE(read.failure().reason.find(c.refusal), std::string::npos) << read.failure().reason;
    }
  }
}

}  // namespace
