// A USB printer interface, opened by the path discovery found.
#include "link/handle_channel_win32.h"
#include "link/port_names.h"

OpenOutcome OpenUsbChannel(const std::string& device) {
  OpenOutcome out;
  const HANDLE handle = OpenDeviceExclusive(device, out.why);
  if (handle == INVALID_HANDLE_VALUE) {
    // An empty path cannot be opened either, and this advice then replaces the reason; with a path
    // given, out.why stays as OpenDeviceExclusive left it.
    if (device.empty()) {
      out.why = {std::string(kUsbPortItem), "no USB printer found",
                 "check the cable and that the printer is switched on"};
    }
    return out;
  }
  out.channel = std::make_unique<HandleChannel>(handle, HandleChannel::Kind::Plain);
  return out;
}
