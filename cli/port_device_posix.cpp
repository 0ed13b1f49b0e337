#include "cli/port_device.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "link/fd_channel_posix.h"
#include "link/port_devices.h"

PortDeviceState InspectPortDevice(const std::string& device) {
  PortDeviceState state;
  struct stat info {};
  if (device.empty() || stat(device.c_str(), &info) != 0) return state;
  state.present = true;
  state.usable = access(device.c_str(), R_OK | W_OK) == 0;
  if (!state.usable) {
    // The open's own advice, so that the two never disagree: the owning group alone says nothing
    // to do when it is root's.
    state.hint = DescribeOpenError(device, errno).hint;
    state.group = DeviceGroupName(device);
  }
  return state;
}
