#include "util/settings.h"

#include <filesystem>

#include "util/wide_text_win32.h"

std::string WindowsFolder(const char* variable) {
  const std::string value = EnvironmentText(variable);
  // As under the XDG rules, a relative path is not taken: it would name a folder under wherever
  // the program was started.
  if (value.empty() || !std::filesystem::path(WideText(value)).is_absolute()) return {};
  return value;
}

std::vector<std::string> SettingFiles() {
  std::vector<std::string> files;
  for (const char* variable : {"APPDATA", "PROGRAMDATA"}) {
    if (const std::string folder = WindowsFolder(variable); !folder.empty())
      files.push_back(folder + "\\vantorn\\vantorn.conf");
  }
  return files;
}

void NoteSettingFile(const std::string& path, SettingValue& setting) {
  setting.file = path;
  if (const std::string reader = OthersWhoMayRead(path); !reader.empty()) {
    setting.exposure = "every user may read (" + reader +
                       " may read it): let only its user and the administrators read it";
  }
}

Result<void, FileError> CheckSettingFile(const std::string& path) {
  return CheckTrustedFile(path);
}
