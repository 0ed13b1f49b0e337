/*
 * Lists the settings files in the order they are searched, the user's own before the machine's,
 * and notes when a file that gave a setting can be read by others. A user folder that cannot be
 * worked out is left out of the list.
 */
#include "util/settings.h"

#include <sys/stat.h>

#include <cstdlib>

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

void NoteSettingFile(const std::string& path, SettingValue& setting) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return;
  setting.file = path;
  const bool others = (info.st_mode & S_IROTH) != 0;
  // Group read counts only when root does not own the file: mode 0640 owned by uid 1000 is
  // reported, owned by root it is not, while 0644 is reported whoever owns it.
  const bool group = (info.st_mode & S_IRGRP) != 0 && info.st_uid != 0;
  if (!others && !group) return;
  setting.exposure =
      std::string(others ? "every user" : "its group") + " may read (mode " +
      ModeText(info.st_mode) +
      "): make it readable by its owner alone (chmod go-r), or, to share the key, give the file "
      "to root and a group of the users who need it (mode 0640)";
}

Result<void, FileError> CheckSettingFile(const std::string&) {
  return {};
}
