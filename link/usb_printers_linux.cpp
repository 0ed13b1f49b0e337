// USB printers as the kernel's usblp driver presents them: a node /dev/usb/lpN, and in sysfs
// /sys/class/usbmisc/lpN/device (the printer interface) whose parent is the USB device with its
// vendor and product numbers.
#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "link/fd_channel_posix.h"
#include "link/port_devices.h"
#include "link/port_link.h"
#include "link/port_names.h"
#include "link/usb_printers.h"

namespace {

// Gives the first line of an attribute file. One that is missing or cannot be read leaves text
// empty, so an absent idVendor comes back as "" and Qualifies turns the printer down.
std::string ReadAttribute(const std::string& path) {
  std::ifstream in(path);
  std::string text;
  std::getline(in, text);
  // getline has already taken the newline; this drops the blanks and carriage returns before it,
  // so "f00d " gives "f00d".
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

// The number of a node named "lp<digits>", or -1 for any other entry of the class.
long PrinterNodeNumber(const char* name) {
  if (std::strncmp(name, "lp", 2) != 0 || name[2] == '\0') return -1;
  char* end = nullptr;
  const long n = std::strtol(name + 2, &end, 10);
  // strtol would also take a sign or a leading space, hence the digit test: "lp10" gives 10, while
  // "lp-1" and "lp3x" give -1.
  return (*end == '\0' && name[2] >= '0' && name[2] <= '9') ? n : -1;
}

}  // namespace

UsbRoots UsbRootsOf(const DeviceVariables& devices) {
  const Result<std::string, DevicePathError> sysfs = DeviceVariable(
      "VANTORN_SYSFS_ROOT", devices.Get("VANTORN_SYSFS_ROOT"), "/sys", DevicePathKind::Tree);
  const Result<std::string, DevicePathError> dev = DeviceVariable(
      "VANTORN_DEV_ROOT", devices.Get("VANTORN_DEV_ROOT"), "/dev", DevicePathKind::Tree);
  // One refused root empties both, so a root that was set is not paired with a default one. With
  // both refused, the sysfs reason is told.
  if (!sysfs) return {"", "", sysfs.failure().reason};
  if (!dev) return {"", "", dev.failure().reason};
  return {sysfs.value(), dev.value()};
}

std::vector<UsbPrinter> ListUsbPrinters(const UsbRoots& roots) {
  // Refused roots are empty strings, and going on would search "/class/usbmisc".
  if (!roots.refused.empty()) return {};
  const std::string classDir = roots.sysfs + "/class/usbmisc";
  std::vector<std::pair<long, std::string>> nodes;
  if (DIR* dir = opendir(classDir.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const long n = PrinterNodeNumber(entry->d_name);
      if (n >= 0) nodes.emplace_back(n, entry->d_name);
    }
    closedir(dir);
  }
  // readdir promises no order. Sorting by number puts lp2 before lp10, and FindUsbPrinter, which
  // keeps the last that qualifies, depends on it.
  std::sort(nodes.begin(), nodes.end());

  std::vector<UsbPrinter> printers;
  for (const auto& [number, node] : nodes) {
    const std::string interface = classDir + "/" + node + "/device";
    // The device link is followed before ".." applies, so this reaches the USB device above the
    // interface, not the lpN directory.
    printers.push_back({node, roots.dev + "/usb/" + node, ReadAttribute(interface + "/../idVendor"),
                        ReadAttribute(interface + "/../idProduct"),
                        ReadAttribute(interface + "/ieee1284_id"),
                        ReadAttribute(interface + "/../serial")});
  }
  return printers;
}

OpenOutcome OpenUsbChannel(const std::string& device) {
  OpenOutcome out;
  const int fd = OpenDeviceExclusive(device, out.why);
  if (fd < 0) {
    // With no path there is no device to blame, so this advice replaces the open's own reason.
    if (device.empty()) {
      out.why = {std::string(kUsbPortItem), "no USB printer found",
                 "check the cable and that the printer is switched on (the usblp driver must be "
                 "loaded)"};
    }
    return out;
  }
  out.channel = std::make_unique<FdChannel>(fd, FdChannel::Kind::Device);
  return out;
}
