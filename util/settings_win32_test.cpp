#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testing/scoped_env.h"
#include "testing/temp_dir.h"
#include "util/settings.h"

namespace {

using testing_support::ScopedEnv;

// The user's file, then the machine's, each where its folder's variable says; a variable that is
// unset or not an absolute path names none.
TEST(SettingFilesWin32, AreTheUsersThenTheMachines) {
  struct Case {
    const char* appData;
    const char* programData;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {"C:\\Users\\tech\\AppData\\Roaming",
       "C:\\ProgramData",
       {"C:\\Users\\tech\\AppData\\Roaming\\vantorn\\vantorn.conf",
        "C:\\ProgramData\\vantorn\\vantorn.conf"}},
      {nullptr, "C:\\ProgramData", {"C:\\ProgramData\\vantorn\\vantorn.conf"}},
      {"Roaming", nullptr, {}},
  };
  for (const Case& c : cases) {
    ScopedEnv appData("APPDATA", c.appData);
    ScopedEnv programData("PROGRAMDATA", c.programData);
    EXPECT_EQ(SettingFiles(), c.files) << (c.appData ? c.appData : "unset");
  }
}

// The file under %APPDATA% is read as any other, the environment still first; Windows gives it
// no mode to note.
TEST(SettingFilesWin32, TheUsersFileIsReadAfterTheEnvironment) {
  testing_support::TempDir dir;
  ScopedEnv appData("APPDATA", dir.path().c_str());
  ScopedEnv programData("PROGRAMDATA", nullptr);
  ScopedEnv variable("VANTORN_TEST_SETTING", nullptr);
  std::filesystem::create_directory(dir / "vantorn");
  std::ofstream(dir / "vantorn/vantorn.conf") << "colour = red\r\n";
  const std::string file = dir.path() + "\\vantorn\\vantorn.conf";
  const auto read = ReadSetting("VANTORN_TEST_SETTING", "colour", SettingFiles());
  ASSERT_TRUE(read && read.value());
  EXPECT_EQ(read.value()->value, "red");
  EXPECT_EQ(read.value()->where, file + " line 1");
  EXPECT_EQ(read.value()->file, "");

  ScopedEnv set("VANTORN_TEST_SETTING", "green");
  EXPECT_EQ(ReadSetting("VANTORN_TEST_SETTING", "colour", SettingFiles()).value()->value, "green");
}

}  // namespace
