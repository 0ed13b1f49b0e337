/*
 * Matches queues to ports where a queue's device is the port name itself, so no device variables
 * are needed. A port is first validated and returned unchanged, or empty, then compared whole with
 * the queue's.
 */
#include <algorithm>
#include <optional>

#include "link/port_names.h"
#include "spooler/queue_match.h"

std::string PortDeviceUri(std::string_view winPort, const DeviceVariables& /*devices*/) {
  if (winPort == "FILE:") return "FILE:";
  if (winPort.size() < 2 || winPort.back() != ':') return {};
  // The spooler spells a port as the list does, and compares it byte for byte: "com3:" is no port.
  const std::string_view item = winPort.substr(0, winPort.size() - 1);
  if (PortNamed(item) != item) return {};
  const std::optional<PortKind> kind = PortKindOf(item);
  if (kind != PortKind::Serial && kind != PortKind::Parallel) return {};
  return std::string(winPort);
}

bool QueuePrintsToPort(std::string_view deviceUri, std::string_view winPort,
                       const DeviceVariables& devices) {
  const std::string device = PortDeviceUri(winPort, devices);
  // Without the empty check, a queue listed with no port would match every unknown port name.
  return !device.empty() && deviceUri == device;
}

bool IsUsbPrinterDevice(std::string_view deviceUri) {
  // The start is capped at the length because substr throws past the end; "US" leaves no digits
  // and fails.
  const std::string_view number = deviceUri.substr(std::min<size_t>(3, deviceUri.size()));
  return deviceUri.starts_with("USB") && !number.empty() &&
         std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The port name says nothing of make or serial, so a USB port matches whichever printer is passed.
bool QueuePrintsToUsbPrinter(std::string_view deviceUri, const UsbPrinter&) {
  return IsUsbPrinterDevice(deviceUri);
}
