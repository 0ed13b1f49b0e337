// Where the window's port names live on this machine.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "util/device_variables.h"
#include "util/result.h"

// Why a device path is not taken: a run as root refuses a path another user could lead elsewhere,
// or one it cannot look at (kNotTrusted); a port named by its path must be a serial device that is
// there (kNotADevice).
enum class DevicePathError { kNotTrusted, kNotADevice };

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

// The device a port named by its path (IsDevicePath, link/port_names.h) leads to: the path with
// its links resolved (a /dev/serial/by-id/ name leads to its ttyUSBn), which must be a character
// device. A run as root first judges the path as named, link and folder, as DeviceVariable judges a
// variable's. Fails with kNotTrusted as DeviceVariable does, with kNotADevice when nothing is there
// or it is no character device; always with kNotADevice on Windows, whose ports are named.
Result<std::string, DevicePathError> SerialDevicePath(std::string_view path);

// How else a technician may name a serial port on this machine than by a list entry, for the
// refusal of a name that is none.
std::string_view OtherSerialPortsHint();

// COMn maps to the device named by the variable VANTORN_COMn of devices, else to
// SystemPortDevice("COM", n); LPTn likewise; a device path to SerialDevicePath's device. Any other
// name maps to an empty path. Fails as DeviceVariable and SerialDevicePath do.
Result<std::string, DevicePathError> MappedPortDevice(std::string_view portName,
                                                      const DeviceVariables& devices);

// The device of port number (from 1) of the kind prefix names ("COM" or "LPT") on this machine:
// /dev/ttyS(n-1) and /dev/lp(n-1) on Linux; "\\.\COMn" and "LPTn" on Windows, which opens a
// parallel port by its plain name.
std::string SystemPortDevice(std::string_view prefix, int number);

// MappedPortDevice's path, or "" when it fails: a variable that is not used maps to no device.
std::string PortDevicePath(std::string_view portName, const DeviceVariables& devices);

// The serial ports this machine has past the list's nine, "COM10" and up in order: on Windows each
// COMn up to COM256 that the system has a device of (where USB serial adapters go). None on Linux,
// which names an adapter by its own device path and keeps ttyS nodes for ports that are not there.
std::vector<std::string> SerialPortsBeyondList();

// What is at a port's device, looked at without opening it: opening one can already act (a
// serial line raises its control lines).
struct PortDeviceState {
  bool present = false;
  bool usable = false;  // this user may read and write it
  std::string group;    // the device's group when this user cannot use it
  std::string hint;     // then what an open would advise: a group to join, or a udev rule
  std::string target;   // what the system's name leads to, where it says: "\Device\Serial0"
};
// Of device, as PortDevicePath or the USB search names it; nothing is present at "".
PortDeviceState InspectPortDevice(const std::string& device);

// The name of the group that owns the device at path (its number when the group has no name), or
// "" when there is no such device. Always "" on Windows, as is GroupGrantingAccess.
std::string DeviceGroupName(const std::string& path);

// The group whose members may read and write the device at path, when there is one to join: its
// owning group has both rights and is not root's. "" otherwise.
std::string GroupGrantingAccess(const std::string& path);
