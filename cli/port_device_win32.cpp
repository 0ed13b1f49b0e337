#include "cli/port_device.h"

#include "util/win32.h"

#include <iterator>
#include <string_view>

#include "util/wide_text_win32.h"

namespace {

constexpr std::string_view kDeviceNamespace = "\\\\.\\";     // "\\.\COM1"
constexpr std::string_view kInterfaceNamespace = "\\\\?\\";  // a USB printer's interface path

}  // namespace

PortDeviceState InspectPortDevice(const std::string& device) {
  PortDeviceState state;
  if (device.empty()) return state;
  // The device search named the interface path it found just now; it has no name of the DOS
  // kind to look up.
  if (device.starts_with(kInterfaceNamespace)) {
    state.present = state.usable = true;
    return state;
  }
  const std::string name =
      device.starts_with(kDeviceNamespace) ? device.substr(kDeviceNamespace.size()) : device;
  // The targets come as a list of strings, each ending in NUL; the first is the one in use.
  wchar_t targets[1024] = {};
  if (QueryDosDeviceW(WideText(name).c_str(), targets, std::size(targets)) == 0) return state;
  // Windows gives every user a port that is there; whether another program holds it shows only
  // when it is opened, which the report does for the chosen port.
  state.present = state.usable = true;
  state.target = Utf8Text(targets);
  return state;
}
