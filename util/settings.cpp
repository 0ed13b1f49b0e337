#include "util/settings.h"

#include <algorithm>
#include <cstdlib>

#include "util/printable_text.h"
#include "util/text.h"

namespace {

// Calls found(name, value, line number) for each `name = value` line of a file's content.
template <typename Found>
void ForEachSettingLine(std::string_view content, Found found) {
  std::string_view rest = content;
  for (int number = 1; !rest.empty(); ++number) {
    const auto end = rest.find('\n');
    std::string_view text = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    text = Trim(text.substr(0, text.find('#')));
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    found(Trim(text.substr(0, equals)), Trim(text.substr(equals + 1)), number);
  }
}

// The setting's value in one file: nothing when the file is absent or does not name it. The last
// line that names it wins, as a later line usually overrides an earlier one in such files.
Result<std::optional<SettingValue>, FileError> ReadFromFile(const std::string& path,
                                                            std::string_view name) {
  // A configuration file is a few lines; anything else (a FIFO, a device, a huge file) is not one.
  const Result<std::string, FileError> read = ReadSmallFile(path, kSettingsFileLimit);
  if (!read) {
    if (read.failure().code == FileError::kFileMissing) return std::optional<SettingValue>{};
    return read.failure();
  }
  if (const Result<void, FileError> trusted = CheckSettingFile(path); !trusted)
    return trusted.failure();
  std::optional<SettingValue> found;
  ForEachSettingLine(read.value(), [&](std::string_view key, std::string_view value, int number) {
    if (key == name)
      found = SettingValue{std::string(value), path + " line " + std::to_string(number)};
  });
  if (found) NoteSettingFile(path, *found);
  return found;
}

}  // namespace

Result<std::optional<SettingValue>, FileError> ReadSetting(std::string_view envName,
                                                           std::string_view name,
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

std::vector<std::string> UnknownSettingLines(const std::vector<std::string>& files,
                                             std::span<const std::string_view> known) {
  std::string names;
  for (const std::string_view name : known)
    names += (names.empty() ? "" : ", ") + std::string(name);
  std::vector<std::string> warnings;
  for (const std::string& path : files) {
    const Result<std::string, FileError> read = ReadSmallFile(path, kSettingsFileLimit);
    if (!read) continue;
    ForEachSettingLine(read.value(), [&](std::string_view key, std::string_view, int number) {
      if (std::find(known.begin(), known.end(), key) != known.end()) return;
      warnings.push_back(path + " line " + std::to_string(number) + ": " + PrintableText(key) +
                         " is no setting (the settings: " + names + "); the line is ignored");
    });
  }
  return warnings;
}
