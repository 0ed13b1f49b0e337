// Where the window's port names lead: the rules every platform shares.
#include "link/port_devices.h"

#include "link/port_names.h"

namespace {

// n of "<prefix>n" with n a whole number from 1, or 0.
int PortNumber(std::string_view name, std::string_view prefix) {
  if (name.substr(0, prefix.size()) != prefix || name.size() == prefix.size()) return 0;
  int n = 0;
  for (const char c : name.substr(prefix.size())) {
    // The limit is tested before the next digit is added, so n never passes 9999 and cannot
    // overflow: COM10000 is turned down at its fifth digit, when n is 1000.
    if (c < '0' || c > '9' || n > 999) return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

Result<std::string, DevicePathError> MappedPortDevice(std::string_view portName,
                                                      const DeviceVariables& devices) {
  // A path is settled first, so no variable is looked up for it.
  if (IsDevicePath(portName)) return SerialDevicePath(portName);
  const std::string variable = "VANTORN_" + std::string(portName);
  const std::string_view value = devices.Get(variable);
  for (const std::string_view prefix : {"COM", "LPT"}) {
    // A result of 0 counts as false, so COM0 or COMX falls through to the empty path, which is a
    // success and not a failure.
    if (const int n = PortNumber(portName, prefix)) {
      return DeviceVariable(variable, value, SystemPortDevice(prefix, n), DevicePathKind::Node);
    }
  }
  return std::string();
}

std::string PortDevicePath(std::string_view portName, const DeviceVariables& devices) {
  // The reason for a failure is dropped here; callers that must report it use MappedPortDevice.
  Result<std::string, DevicePathError> device = MappedPortDevice(portName, devices);
  return device ? std::move(device.value()) : std::string();
}
