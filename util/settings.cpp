#include "util/settings.h"

#include <sys/stat.h>

#include <cstdlib>

#include "util/private_files.h"
#include "util/text.h"

namespace {

// The setting's value in one file: nothing when the file is absent or does not name it. The last
// line that names it wins, as a later line usually overrides an earlier one in such files.
Result<std::optional<SettingValue>> ReadFromFile(const std::string& path, std::string_view name) {
  // A configuration file is a few lines; anything else (a FIFO, a device, a huge file) is not one.
  const Result<std::string> read = ReadSmallFile(path, kSettingsFileLimit);
  if (!read) {
    if (read.failure().code == kFileMissing) return std::optional<SettingValue>{};
    return read.failure();
  }
  const std::string& content = read.value();
  std::optional<SettingValue> found;
  std::string_view rest = content;
  for (int number = 1; !rest.empty(); ++number) {
    const auto end = rest.find('\n');
    std::string_view text = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    text = Trim(text.substr(0, text.find('#')));
    const auto equals = text.find('=');
    if (equals == std::string_view::npos || Trim(text.substr(0, equals)) != name) continue;
    found = SettingValue{std::string(Trim(text.substr(equals + 1))),
                         path + " line " + std::to_string(number)};
  }
  struct stat info {};
  if (found && stat(path.c_str(), &info) == 0) {
    found->file = path;
    found->fileMode = info.st_mode;
    found->fileOwner = info.st_uid;
  }
  return found;
}

}  // namespace

std::string XdgUserFolder(const char* variable, std::string_view homeFallback) {
  // The rules call a relative path invalid, to be ignored.
  if (const char* value = std::getenv(variable); value != nullptr && *value == '/') return value;
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home == '/') return std::string(home) + "/" + std::string(homeFallback);
  return {};
}

std::vector<std::string> SettingFiles() {
  std::vector<std::string> files;
  if (const std::string config = XdgUserFolder("XDG_CONFIG_HOME", ".config"); !config.empty()) {
    files.push_back(config + "/vantorn/vantorn.conf");
  }
  files.emplace_back("/etc/vantorn/vantorn.conf");
  return files;
}

Result<std::optional<SettingValue>> ReadSetting(std::string_view envName, std::string_view name,
                                                const std::vector<std::string>& files) {
  const std::string variable(envName);
  if (const char* value = std::getenv(variable.c_str()); value != nullptr && *value != '\0') {
    return std::optional<SettingValue>{
        SettingValue{std::string(Trim(value)), "the environment variable " + variable}};
  }
  for (const std::string& path : files) {
    auto found = ReadFromFile(path, name);
    if (!found || found.value()) return found;
  }
  return std::optional<SettingValue>{};
}
