// Discovery of USB printer-class devices: the kernel's usblp nodes on Linux, the device-setup
// interface's USB printer interfaces on Windows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "util/device_variables.h"

#if defined(_WIN32)
struct UsbSetupCalls;  // link/usb_printers_win32.h

// Where discovery looks: the device-setup functions it calls. Tests give a table of their own.
struct UsbRoots {
  const UsbSetupCalls* setup = nullptr;  // nullptr for the system's
  std::string refused{};  // as on Linux, for the callers' sake; no variable is read here
};
#else
// Where discovery looks. Tests point both at a fake tree.
struct UsbRoots {
  std::string sysfs = "/sys";
  std::string dev = "/dev";
  std::string refused{};  // why a variable naming a root is not used; then no printer is found
};
#endif
// Linux: the roots from the variables VANTORN_SYSFS_ROOT and VANTORN_DEV_ROOT of devices where
// set, else the real ones. A root a run as root may not trust (DeviceVariable,
// link/port_devices.h) is refused, not replaced. Windows: the system's calls.
UsbRoots UsbRootsOf(const DeviceVariables& devices);

// On Windows node, ieee1284Id and serial stay "": the vendor and product are what follows "vid_"
// and "pid_" (lower case) in the interface's path, up to the next '&' or '#'.
struct UsbPrinter {
  std::string node;        // "lp0"
  std::string devicePath;  // "/dev/usb/lp0", "\\?\usb#vid_f00d&pid_0001#..."
  std::string vendorId;    // idVendor of the USB device, "" when it has none
  std::string productId;   // idProduct of the USB device, "" when it has none
  std::string ieee1284Id;  // the printer's IEEE-1284 device id, "" when it gives none
  std::string serial{};    // the USB device's serial number, "" when it has none
  bool Qualifies() const { return !vendorId.empty() && !productId.empty(); }
};

// Every usblp node present, in the kernel's order (by node number); none when roots are refused.
// Windows: every USB printer interface present, in the device-setup interface's order.
std::vector<UsbPrinter> ListUsbPrinters(const UsbRoots& roots);

// Longest path FindUsbPrinterPath writes, without its NUL.
inline constexpr size_t kUsbPathMax = 259;

// The printer a USB link opens: the last listed one whose USB device names both a vendor and a
// product (any will do) and whose path fits kUsbPathMax; nullopt when there is none.
std::optional<UsbPrinter> FindUsbPrinter(const UsbRoots& roots);

// Writes the device path of the last listed printer whose USB device names both a vendor and a
// product into path (room for kUsbPathMax + 1 bytes) and returns 1; returns 0 and leaves path as
// it was when there is none. Any vendor and product will do.
int32_t FindUsbPrinterPath(char* path, const UsbRoots& roots);
