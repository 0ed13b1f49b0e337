// The variables by which a technician, or a test, points the tool at other devices than this
// machine's usual ones: VANTORN_COMn and VANTORN_LPTn name the device of a port,
// VANTORN_SYSFS_ROOT and VANTORN_DEV_ROOT the trees the USB printers are found in. A face reads
// them once at its start and hands them to the link, which reads no environment of its own.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

struct DeviceVariables {
  // By name; only those set and not empty.
  std::map<std::string, std::string, std::less<>> values;

  // The value of the variable `name`, "" when it is not set.
  std::string_view Get(std::string_view name) const {
    const auto found = values.find(name);
    return found == values.end() ? std::string_view() : std::string_view(found->second);
  }
  bool operator==(const DeviceVariables&) const = default;
};

// The device variables of this process's environment, read as secure_getenv reads: none in a
// program run with more rights than its caller.
DeviceVariables DeviceVariablesFromEnvironment();
