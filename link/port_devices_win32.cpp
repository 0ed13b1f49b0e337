// Port devices on Windows: the system's own names, and no owners or groups to judge.
#include "link/port_devices.h"

Result<std::string, DevicePathError> DeviceVariable(const std::string& /*variable*/,
                                                    std::string_view value,
                                                    const std::string& fallback,
                                                    DevicePathKind /*kind*/) {
  return value.empty() ? fallback : std::string(value);
}

std::string SystemPortDevice(std::string_view prefix, int number) {
  // A serial port is opened through the device namespace, which also reaches COM10 and above; a
  // parallel port by its plain name.
  return (prefix == "COM" ? "\\\\.\\COM" : "LPT") + std::to_string(number);
}

std::string DeviceGroupName(const std::string& /*path*/) {
  return {};
}

std::string GroupGrantingAccess(const std::string& /*path*/) {
  return {};
}
