// Port devices on Linux: the kernel's device nodes, and the owners a run as root must trust.
#include "link/port_devices.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "link/fd_channel_posix.h"
#include "util/private_files.h"

namespace {

// Who may make path lead elsewhere besides root: its owner when that is not root, or everyone its
// mode lets change it. The advice is the variable's (name another path), not a chmod: the folder
// may well be a shared one such as /tmp.
Result<void, DevicePathError> CheckRootAlone(const struct stat& info, const std::string& path) {
  if (info.st_uid != 0) {
    return Failure{DevicePathError::kNotTrusted,
                   path + " belongs to " + OwnerName(info.st_uid) + ", not to root"};
  }
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return Failure{DevicePathError::kNotTrusted,
                   path + " may be changed by other users (mode " + ModeText(info.st_mode) + ")"};
  }
  return {};
}

std::string FolderHolding(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A folder as it is reached (followed), or when it is not there (a serial adapter's by-id folder
// comes and goes with it) the nearest one above it that is: whoever may create what is missing
// could make it lead elsewhere.
Result<void, DevicePathError> CheckFolder(std::string path) {
  struct stat info {};
  while (stat(path.c_str(), &info) != 0) {
    if (errno != ENOENT || path == "/" || path == ".") {
      return Failure{DevicePathError::kNotTrusted, path + ": " + std::strerror(errno)};
    }
    path = FolderHolding(path);
  }
  return CheckRootAlone(info, path);
}

// The path and the folder it is in. A node is looked at itself, not followed, and its own mode is
// not judged when it is a link (a link has none) or a device: whoever may write to a device gains
// nothing when root writes to it too, and ttys and lp nodes are shared with a group by design
// (root:dialout 0660). What lets another user redirect root is owning the name or the folder it is
// in. A path that is not there yet is the open's to report, once its folder is root's alone.
Result<void, DevicePathError> CheckForRoot(const std::string& path, DevicePathKind kind) {
  struct stat info {};
  const int looked =
      kind == DevicePathKind::Node ? lstat(path.c_str(), &info) : stat(path.c_str(), &info);
  if (looked == 0) {
    if (kind == DevicePathKind::Node && (S_ISLNK(info.st_mode) || S_ISCHR(info.st_mode))) {
      info.st_mode &= ~07777;
    }
    if (Result<void, DevicePathError> own = CheckRootAlone(info, path); !own) return own;
  } else if (errno != ENOENT) {
    return Failure{DevicePathError::kNotTrusted, path + ": " + std::strerror(errno)};
  }
  return CheckFolder(FolderHolding(path));
}

}  // namespace

Result<std::string, DevicePathError> DeviceVariable(const std::string& variable,
                                                    std::string_view value,
                                                    const std::string& fallback,
                                                    DevicePathKind kind) {
  if (value.empty()) return fallback;
  const std::string path(value);
  if (geteuid() != 0) return path;
  const Result<void, DevicePathError> trusted = CheckForRoot(path, kind);
  if (!trusted) {
    return Failure{
        DevicePathError::kNotTrusted,
        variable + "=" + path + " is not used by a run as root: " + trusted.failure().reason};
  }
  return path;
}

Result<std::string, DevicePathError> SerialDevicePath(std::string_view path) {
  const std::string named(path);
  const auto refusedToRoot = [](const std::string& judged, const std::string& why) {
    return Failure{DevicePathError::kNotTrusted, judged + " is not used by a run as root: " + why};
  };
  const bool root = geteuid() == 0;
  if (root) {
    if (const Result<void, DevicePathError> trusted = CheckForRoot(named, DevicePathKind::Node);
        !trusted) {
      return refusedToRoot(named, trusted.failure().reason);
    }
  }
  char resolved[PATH_MAX] = {};
  if (realpath(named.c_str(), resolved) == nullptr) {
    return Failure{DevicePathError::kNotADevice, named + ": " + std::strerror(errno)};
  }
  const std::string device(resolved);
  struct stat info {};
  if (stat(device.c_str(), &info) != 0) {
    return Failure{DevicePathError::kNotADevice, device + ": " + std::strerror(errno)};
  }
  if (!S_ISCHR(info.st_mode)) {
    return Failure{DevicePathError::kNotADevice,
                   (device == named ? named : named + " (" + device + ")") +
                       " is not a serial device: no character device"};
  }
  // A link owned by root may still lead into a folder another user may change.
  if (root && device != named) {
    if (const Result<void, DevicePathError> trusted = CheckForRoot(device, DevicePathKind::Node);
        !trusted) {
      return refusedToRoot(named + " (" + device + ")", trusted.failure().reason);
    }
  }
  return device;
}

std::string_view OtherSerialPortsHint() {
  return "a serial port may also be COM10 to COM256, a device by its path (/dev/ttyUSB0, or its "
         "/dev/serial/by-id/ name), or a COM port led to another device by a variable "
         "(VANTORN_COM1=/dev/ttyUSB0)";
}

std::vector<std::string> SerialPortsBeyondList() {
  return {};
}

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

std::string SystemPortDevice(std::string_view prefix, int number) {
  return (prefix == "COM" ? "/dev/ttyS" : "/dev/lp") + std::to_string(number - 1);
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
