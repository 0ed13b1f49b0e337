// Parallel printer ports: the device is used as it is, with its own time-outs and no settings of
// the link's.
#include "link/handle_channel_win32.h"

OpenOutcome OpenParallelChannel(const std::string& device) {
  OpenOutcome out;
  const HANDLE handle = OpenDeviceExclusive(device, out.why);
  if (handle == INVALID_HANDLE_VALUE) return out;
  out.channel = std::make_unique<HandleChannel>(handle, HandleChannel::Kind::Plain);
  return out;
}
