// The tool's settings: a value from the environment, else from the user's configuration file,
// else from the machine's. A configuration file holds `name = value` lines; `#` starts a comment.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/private_files.h"
#include "util/result.h"

// A setting's value and where it was read, in words a technician can follow to change it.
struct SettingValue {
  std::string value;
  std::string where;  // "the environment variable X", "/path/vantorn.conf line 3"
  // The file it was read from, "" for the environment; and, for a setting that must stay private,
  // who besides its owner may read that file and what to do about it ("every user may read (mode
  // 0644): make it ..."), "" when nobody.
  std::string file{};
  std::string exposure{};
};

// Every name a configuration file may set; a line naming another is warned of, since a misspelt
// name would otherwise leave its setting unset without a word.
inline constexpr std::string_view kFontScrambleKeySetting = "font_scramble_key";
inline constexpr std::array<std::string_view, 1> kSettingNames{kFontScrambleKeySetting};

// The largest configuration file read: a few lines are all one holds.
inline constexpr size_t kSettingsFileLimit = 64 * 1024;

#ifdef _WIN32
// The folder the environment variable names (APPDATA, LOCALAPPDATA, PROGRAMDATA) when it is an
// absolute path; "" otherwise.
std::string WindowsFolder(const char* variable);
#else
// The user's folder of one kind under the XDG rules: $variable when it is an absolute path, else
// $HOME/homeFallback; "" when neither names one.
std::string XdgUserFolder(const char* variable, std::string_view homeFallback);
#endif

// The configuration files in the order they are asked: $XDG_CONFIG_HOME/vantorn/vantorn.conf
// (~/.config when unset), then /etc/vantorn/vantorn.conf; on Windows
// %APPDATA%\vantorn\vantorn.conf, then %PROGRAMDATA%\vantorn\vantorn.conf.
std::vector<std::string> SettingFiles();

// Notes in setting, read from path, the file and who besides its owner may read it.
void NoteSettingFile(const std::string& path, SettingValue& setting);

// Whether a settings file that was read may be trusted. On Windows its owner and access list are
// judged (CheckTrustedFile), as any user may make the machine's folder under %PROGRAMDATA% first;
// on Linux the rule for root is ReadSmallFile's, and a user's own files are theirs.
Result<void, FileError> CheckSettingFile(const std::string& path);

// The value of the setting named name in files, once the environment variable envName (when set)
// has not given one. Nothing when neither holds it. A file that exists but cannot be read, or is
// not a regular file of at most kSettingsFileLimit bytes, fails (ReadSmallFile's failure), since
// skipping it would silently take another value.
Result<std::optional<SettingValue>, FileError> ReadSetting(std::string_view envName,
                                                           std::string_view name,
                                                           const std::vector<std::string>& files);

// A warning for each `name = value` line of files whose name is not in known, naming its file and
// line: "/etc/vantorn/vantorn.conf line 3: font_scramble_kee is no setting (the settings:
// font_scramble_key); the line is ignored". A file that is absent or cannot be read gives none:
// ReadSetting says why.
std::vector<std::string> UnknownSettingLines(
    const std::vector<std::string>& files, std::span<const std::string_view> known = kSettingNames);
