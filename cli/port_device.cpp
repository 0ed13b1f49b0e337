/*
 * Turns a port's configuration into the device it leads to, by kind: TCP from its name and number,
 * USB by a search, the others by name.
 */
#include "cli/port_device.h"

#include <cstring>

#include "link/port_devices.h"
#include "link/port_link.h"

std::string PortDevice(const PortConfig& config, const DeviceVariables& devices) {
  // The length is bounded because a name that fills the array has no closing NUL.
  const std::string name(config.name, strnlen(config.name, sizeof config.name));
  switch (config.kind) {
    case PortKind::Tcp:
      return name + ":" + std::to_string(config.baudOrPort);
    case PortKind::Usb: {
      char path[kUsbPathMax + 1] = {};
      // A result other than 1 means no printer was found, and the path is then not used.
      return FindUsbPrinterPath(path, UsbRootsOf(devices)) == 1 ? path : "";
    }
    default:
      return PortDevicePath(name, devices);
  }
}
