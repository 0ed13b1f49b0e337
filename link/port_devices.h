// Where the window's port names live on this machine.
#pragma once

#include <string>
#include <string_view>

#include "util/device_variables.h"
#include "util/result.h"

// Why a device variable's path is not taken: a run as root refuses a path another user could
// lead elsewhere, or one it cannot look at.
enum class DevicePathError { kNotTrusted };

// What a variable naming a device path names: a device node, or the root of a tree (the fake
// sysfs and /dev of a test).
enum class DevicePathKind { Node, Tree };

// The path `value` names, the value of the variable `variable` (DeviceVariables), else fallback
// (value empty). A run as root takes the given path only when no other user can make it lead
// elsewhere: the node (as named, not followed: udev's by-id names are links) owned by root, or the
// tree owned by root with nobody else allowed to change it, and in either case in a folder owned
// by root that nobody else may change. Otherwise it fails, naming the variable and why; the
// default is not taken in its place, since that would be another device than the one the
// technician named. Windows judges no owners: the value, else fallback.
Result<std::string, DevicePathError> DeviceVariable(const std::string& variable,
                                                    std::string_view value,
                                                    const std::string& fallback,
                                                    DevicePathKind kind);

// COMn maps to the device named by the variable VANTORN_COMn of devices, else to
// SystemPortDevice("COM", n); LPTn likewise. Any other name maps to an empty path. Fails as
// DeviceVariable does.
Result<std::string, DevicePathError> MappedPortDevice(std::string_view portName,
                                                      const DeviceVariables& devices);

// The device of port number (from 1) of the kind prefix names ("COM" or "LPT") on this machine:
// /dev/ttyS(n-1) and /dev/lp(n-1) on Linux; "\\.\COMn" and "LPTn" on Windows, which opens a
// parallel port by its plain name.
std::string SystemPortDevice(std::string_view prefix, int number);

// MappedPortDevice's path, or "" when it fails: a variable that is not used maps to no device.
std::string PortDevicePath(std::string_view portName, const DeviceVariables& devices);

// The name of the group that owns the device at path (its number when the group has no name), or
// "" when there is no such device. Always "" on Windows, as is GroupGrantingAccess.
std::string DeviceGroupName(const std::string& path);

// The group whose members may read and write the device at path, when there is one to join: its
// owning group has both rights and is not root's. "" otherwise.
std::string GroupGrantingAccess(const std::string& path);
