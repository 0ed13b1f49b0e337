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

// The group whose members may read and write the device at path, when there is one to join: its
// owning group has both rights and is not root's. "" otherwise.
std::string GroupGrantingAccess(const std::string& path);
