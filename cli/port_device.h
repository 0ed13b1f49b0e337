// Where a port of the window leads on this machine, as the link would open it.
#pragma once

#include <string>

#include "link/port_devices.h"
#include "link/port_link.h"
#include "link/usb_printers.h"

// "/dev/ttyS0" (or what VANTORN_COM1 names, or the device a path leads to), the USB printer node
// the link would pick, "127.0.0.2:9100"; "" when there is none (no USB printer found, not a port of
// this machine).
std::string PortDevice(const PortConfig& config, const DeviceVariables& devices);
