// Where the window's port names live on this machine.
#pragma once

#include <string>
#include <string_view>

// COMn maps to the device named by the environment variable VANTORN_COMn, else /dev/ttyS(n-1);
// LPTn to VANTORN_LPTn, else /dev/lp(n-1). Any other name maps to an empty path.
std::string PortDevicePath(std::string_view portName);

// The name of the group that owns the device at path (its number when the group has no name), or
// "" when there is no such device.
std::string DeviceGroupName(const std::string& path);
