#include "spooler/queue_match.h"

#include "link/port_devices.h"
#include "link/port_link.h"

std::string PortDeviceUri(std::string_view winPort) {
  if (winPort == "FILE:") return "file:/dev/null";
  if (winPort.size() < 2 || winPort.back() != ':') return {};
  const std::string_view name = winPort.substr(0, winPort.size() - 1);
  const std::string device = PortDevicePath(name);
  if (device.empty()) return {};
  // Only a serial or a parallel port maps to a device here.
  return (PortKindOf(name) == PortKind::Serial ? "serial:" : "parallel:") + device;
}

bool QueuePrintsToPort(std::string_view deviceUri, std::string_view winPort) {
  const std::string device = PortDeviceUri(winPort);
  if (device.empty() || !deviceUri.starts_with(device)) return false;
  // Options follow a '?'; anything else after the path names another device (ttyS2 is no ttyS20).
  return deviceUri.size() == device.size() || deviceUri[device.size()] == '?';
}
