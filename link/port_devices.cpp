#include "link/port_devices.h"

#include <grp.h>
#include <sys/stat.h>

#include <cstdlib>

namespace {

// n of "<prefix>n" with n a whole number from 1, or 0.
int PortNumber(std::string_view name, std::string_view prefix) {
  if (name.substr(0, prefix.size()) != prefix || name.size() == prefix.size()) return 0;
  int n = 0;
  for (const char c : name.substr(prefix.size())) {
    if (c < '0' || c > '9' || n > 999) return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::string Mapped(std::string_view name, const std::string& fallback) {
  const std::string variable = "VANTORN_" + std::string(name);
  const char* value = std::getenv(variable.c_str());
  return value != nullptr && *value != '\0' ? value : fallback;
}

}  // namespace

std::string PortDevicePath(std::string_view portName) {
  if (const int n = PortNumber(portName, "COM")) {
    return Mapped(portName, "/dev/ttyS" + std::to_string(n - 1));
  }
  if (const int n = PortNumber(portName, "LPT")) {
    return Mapped(portName, "/dev/lp" + std::to_string(n - 1));
  }
  return {};
}

std::string GroupGrantingAccess(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || info.st_gid == 0) return {};
  if ((info.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP)) return {};
  return DeviceGroupName(path);
}

std::string DeviceGroupName(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return {};
  const group* owner = getgrgid(info.st_gid);
  return owner != nullptr ? owner->gr_name : std::to_string(info.st_gid);
}
