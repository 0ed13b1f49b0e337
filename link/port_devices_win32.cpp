// Port devices on Windows: the system's own names, and no owners or groups to judge.
#include "link/port_devices.h"

#include "util/win32.h"

#include <iterator>
#include <optional>

#include "link/port_names.h"
#include "util/wide_text_win32.h"

namespace {

constexpr std::string_view kDeviceNamespace = "\\\\.\\";     // "\\.\COM1"
constexpr std::string_view kInterfaceNamespace = "\\\\?\\";  // a USB printer's interface path

// What the system's DOS name leads to ("\Device\Serial0"), or nullopt when it has no such name.
std::optional<std::string> DosDeviceTarget(const std::string& name) {
  // The targets come as a list of strings, each ending in NUL; the first is the one in use.
  wchar_t targets[1024] = {};
  if (QueryDosDeviceW(WideText(name).c_str(), targets, std::size(targets)) == 0) {
    return std::nullopt;
  }
  return Utf8Text(targets);
}

}  // namespace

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

Result<std::string, DevicePathError> SerialDevicePath(std::string_view path) {
  return Failure{DevicePathError::kNotADevice, std::string(path) +
                                                   " is no port of Windows: name it COM1 to COM" +
                                                   std::to_string(kMostSerialPorts)};
}

std::string_view OtherSerialPortsHint() {
  return "a serial port may also be any other COM port the system has, up to COM256 (a USB serial "
         "adapter is usually COM10 or above)";
}

std::vector<std::string> SerialPortsBeyondList() {
  std::vector<std::string> ports;
  for (int n = 10; n <= kMostSerialPorts; ++n) {
    const std::string name = "COM" + std::to_string(n);
    if (DosDeviceTarget(name)) ports.push_back(name);
  }
  return ports;
}

PortDeviceState InspectPortDevice(const std::string& device) {
  PortDeviceState state;
  if (device.empty()) return state;
  // The device search named the interface path it found just now; it has no name of the DOS
  // kind to look up.
  if (device.starts_with(kInterfaceNamespace)) {
    state.present = state.usable = true;
    return state;
  }
  const std::optional<std::string> target = DosDeviceTarget(
      device.starts_with(kDeviceNamespace) ? device.substr(kDeviceNamespace.size()) : device);
  if (!target) return state;
  // Windows gives every user a port that is there; whether another program holds it shows only
  // when it is opened, which the report does for the chosen port.
  state.present = state.usable = true;
  state.target = *target;
  return state;
}

std::string DeviceGroupName(const std::string& /*path*/) {
  return {};
}

std::string GroupGrantingAccess(const std::string& /*path*/) {
  return {};
}
