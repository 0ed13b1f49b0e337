// Where a port of the window leads on this machine, as the link would open it.
#pragma once

#include <string>

#include "link/port_link.h"
#include "link/usb_printers.h"

// "/dev/ttyS0" (or what VANTORN_COM1 names), the USB printer node the link would pick,
// "127.0.0.2:9100"; "" when there is none (no USB printer found, not a port of this machine).
std::string PortDevice(const PortConfig& config, const DeviceVariables& devices);

// What is at a port's device, looked at without opening it: opening one can already act (a
// serial line raises its control lines).
struct PortDeviceState {
  bool present = false;
  bool usable = false;  // this user may read and write it
  std::string group;    // the device's group when this user cannot use it
  std::string hint;     // then what an open would advise: a group to join, or a udev rule
  std::string target;   // what the system's name leads to, where it says: "\Device\Serial0"
};
// Of device, as PortDevice names it; nothing is present at "".
PortDeviceState InspectPortDevice(const std::string& device);
