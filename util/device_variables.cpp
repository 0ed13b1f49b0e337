#include "util/device_variables.h"

#include <unistd.h>

#include <cstdlib>

namespace {

#ifdef _WIN32
// Windows gives no program more rights than its caller's through the program file's mode: every
// variable is the caller's own.
const char* TrustedVariable(const char* name) {
  return std::getenv(name);
}
#else
const char* TrustedVariable(const char* name) {
  return secure_getenv(name);
}
#endif

bool IsDeviceVariable(std::string_view name) {
  return name.starts_with("VANTORN_COM") || name.starts_with("VANTORN_LPT") ||
         name == "VANTORN_SYSFS_ROOT" || name == "VANTORN_DEV_ROOT";
}

}  // namespace

DeviceVariables DeviceVariablesFromEnvironment() {
  DeviceVariables variables;
  // The names come from the environment's list, since a port's number is open-ended; each value
  // is then taken as secure_getenv gives it.
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    const std::string name(text.substr(0, text.find('=')));
    if (!IsDeviceVariable(name)) continue;
    const char* value = TrustedVariable(name.c_str());
    if (value != nullptr && *value != '\0') variables.values.emplace(name, value);
  }
  return variables;
}
