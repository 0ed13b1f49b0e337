#include "util/win32.h"

#include <aclapi.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "testing/scoped_env.h"
#include "testing/temp_dir.h"
#include "util/run_lock.h"
#include "util/settings.h"
#include "util/wide_text_win32.h"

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

// The file under %APPDATA% is read as any other, the environment still first.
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
  EXPECT_EQ(read.value()->file, file);

  ScopedEnv set("VANTORN_TEST_SETTING", "green");
  EXPECT_EQ(ReadSetting("VANTORN_TEST_SETTING", "colour", SettingFiles()).value()->value, "green");
}

// Whether this runs under Wine, which keeps a file's access as its Unix mode: the owner is always
// the user running, and a list it is given becomes a mode (any list but one that lets Everyone
// write leaves every user able to read and run the file), so only what Everyone may do is kept.
bool UnderWine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// The access a test gives a file or folder: its owner and what each account may do, nothing
// inherited.
void SetAccess(const std::string& path, WELL_KNOWN_SID_TYPE owner,
               const std::vector<std::pair<WELL_KNOWN_SID_TYPE, DWORD>>& grants) {
  std::vector<std::vector<BYTE>> sids;
  const auto sid = [&](WELL_KNOWN_SID_TYPE type) {
    std::vector<BYTE> buffer(SECURITY_MAX_SID_SIZE);
    DWORD size = static_cast<DWORD>(buffer.size());
    CreateWellKnownSid(type, nullptr, buffer.data(), &size);
    return sids.emplace_back(std::move(buffer)).data();
  };
  sids.reserve(grants.size() + 1);
  std::vector<EXPLICIT_ACCESS_W> entries;
  for (const auto& [account, rights] : grants) {
    EXPLICIT_ACCESS_W entry{};
    entry.grfAccessPermissions = rights;
    entry.grfAccessMode = SET_ACCESS;
    entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    entry.Trustee.ptstrName = reinterpret_cast<LPWSTR>(sid(account));
    entries.push_back(entry);
  }
  PACL acl = nullptr;
  ASSERT_EQ(SetEntriesInAclW(static_cast<ULONG>(entries.size()), entries.data(), nullptr, &acl),
            static_cast<DWORD>(ERROR_SUCCESS));
  std::wstring wide = WideText(path);
  const DWORD set = SetNamedSecurityInfoW(
      wide.data(), SE_FILE_OBJECT,
      OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
      sid(owner), nullptr, acl, nullptr);
  LocalFree(acl);
  ASSERT_EQ(set, static_cast<DWORD>(ERROR_SUCCESS)) << path;
}

// The machine's settings file any user may make first under %PROGRAMDATA%, and the state folder
// VANTORN_STATE_DIR names, are judged by their owner and access list as Linux judges owner and
// mode; a key file every user may read is used with a warning.
TEST(SettingFilesWin32, AreJudgedByOwnerAndAccessList) {
  testing_support::TempDir dir;
  ScopedEnv appData("APPDATA", nullptr);
  ScopedEnv programData("PROGRAMDATA", dir.path().c_str());
  ScopedEnv variable("VANTORN_TEST_SETTING", nullptr);
  const std::string folder = dir.path() + "\\vantorn";
  std::filesystem::create_directory(folder);
  const std::string file = folder + "\\vantorn.conf";
  std::ofstream(file) << "colour = red\r\n";
  constexpr DWORD kAll = GENERIC_ALL;
  constexpr DWORD kRead = GENERIC_READ;
  constexpr auto kAdmins = WinBuiltinAdministratorsSid;
  struct Case {
    const char* what;
    WELL_KNOWN_SID_TYPE fileOwner;
    std::vector<std::pair<WELL_KNOWN_SID_TYPE, DWORD>> fileGrants;
    WELL_KNOWN_SID_TYPE folderOwner;
    std::string refusal;  // "": read
    std::string exposure;
    bool wine;  // whether Wine keeps what the case sets
  };
  const Case cases[] = {
      {"admins' file",
       kAdmins,
       {{kAdmins, kAll}, {WinLocalSystemSid, kAll}},
       kAdmins,
       "",
       "",
       false},
      {"readable by everyone",
       kAdmins,
       {{kAdmins, kAll}, {WinWorldSid, kRead}},
       kAdmins,
       "",
       "every user may read (Everyone may read it)",
       true},
      {"writable by everyone",
       kAdmins,
       {{kAdmins, kAll}, {WinWorldSid, kAll}},
       kAdmins,
       file + " may be changed by other users (Everyone may write to it)",
       "",
       true},
      {"the users' file",
       WinBuiltinUsersSid,
       {{kAdmins, kAll}},
       kAdmins,
       file + " belongs to BUILTIN\\Users",
       "",
       false},
      {"the users' folder",
       kAdmins,
       {{kAdmins, kAll}},
       WinBuiltinUsersSid,
       "the folder of " + file + " belongs to BUILTIN\\Users",
       "",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (UnderWine() && !c.wine) continue;
    SetAccess(file, c.fileOwner, c.fileGrants);
    SetAccess(folder, c.folderOwner, {{kAdmins, kAll}});
    const auto read = ReadSetting("VANTORN_TEST_SETTING", "colour", SettingFiles());
    if (c.refusal.empty()) {
      ASSERT_TRUE(read && read.value()) << (read ? "" : read.failure().reason);
      EXPECT_EQ(read.value()->exposure.substr(0, c.exposure.size()), c.exposure);
      EXPECT_EQ(read.value()->exposure.empty(), c.exposure.empty()) << read.value()->exposure;
    } else {
      ASSERT_FALSE(read);
      EXPECT_NE(read.failure().reason.find(c.refusal), std::string::npos) << read.failure().reason;
    }
  }

  // The state folder: another user able to add to it could plant a journal or a lock.
  SetAccess(folder, kAdmins, {{kAdmins, kAll}, {WinWorldSid, kAll}});
  const auto state = CheckStateDirectory(folder);
  ASSERT_FALSE(state);
  EXPECT_NE(state.failure().reason.find(folder + " may be changed by other users (Everyone may "
                                                 "write to it)"),
            std::string::npos)
      << state.failure().reason;
}

}  // namespace
