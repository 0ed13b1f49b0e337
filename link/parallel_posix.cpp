// Parallel printer ports: the device is used as it is, with no settings of the link's own.
#include "link/fd_channel_posix.h"

OpenOutcome OpenParallelChannel(const std::string& device) {
  OpenOutcome out;
  const int fd = OpenDeviceExclusive(device, out.why);
  if (fd < 0) return out;
  out.channel = std::make_unique<FdChannel>(fd, FdChannel::Kind::Device);
  return out;
}
