// Port devices on Linux: the kernel's device nodes, and the owners a run as root must trust.
#include "link/port_devices.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
