// The tool's settings: a value from the environment, else from the user's configuration file,
// else from the machine's. A configuration file holds `name = value` lines; `#` starts a comment.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

// A setting's value and where it was read, in words a technician can follow to change it.
struct SettingValue {
  std::string value;
  std::string where;  // "the environment variable X", "/path/vantorn.conf line 3"
  // The file it was read from, with that file's mode and owner, for a setting that must stay
  // private; "" for the environment.
  std::string file{};
  mode_t fileMode = 0;
  uid_t fileOwner = 0;
};

// The largest configuration file read: a few lines are all one holds.
inline constexpr size_t kSettingsFileLimit = 64 * 1024;

// The user's folder of one kind under the XDG rules: $variable when it is an absolute path, else
// $HOME/homeFallback; "" when neither names one.
std::string XdgUserFolder(const char* variable, std::string_view homeFallback);

// The configuration files in the order they are asked: $XDG_CONFIG_HOME/vantorn/vantorn.conf
// (~/.config when unset), then /etc/vantorn/vantorn.conf.
std::vector<std::string> SettingFiles();

// The value of the setting named name in files, once the environment variable envName (when set)
// has not given one. Nothing when neither holds it. A file that exists but cannot be read, or is
// not a regular file of at most kSettingsFileLimit bytes, fails, since skipping it would silently
// take another value.
Result<std::optional<SettingValue>> ReadSetting(std::string_view envName, std::string_view name,
                                                const std::vector<std::string>& files);
