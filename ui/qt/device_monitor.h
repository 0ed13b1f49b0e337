// The window's registration for device arrival and removal notices, behind an interface so the
// window's tests can make it fail.
#pragma once

#include <memory>
#include <vector>

#include "engine/window_host.h"

class DeviceMonitor {
 public:
  virtual ~DeviceMonitor() = default;
  // 0 once notices of deviceClass are delivered to the window, else an errno value.
  virtual int Watch(DeviceClass deviceClass) = 0;
};

// A udev monitor per device class, for the kernel subsystems usb, block, hid and net. The notices
// are read and dropped: nothing in the tool acts on a device coming or going.
class UdevDeviceMonitor : public DeviceMonitor {
 public:
  UdevDeviceMonitor();
  ~UdevDeviceMonitor() override;
  UdevDeviceMonitor(const UdevDeviceMonitor&) = delete;
  UdevDeviceMonitor& operator=(const UdevDeviceMonitor&) = delete;

  int Watch(DeviceClass deviceClass) override;

 private:
  struct Watched;
  struct udev* udev_ = nullptr;
  std::vector<std::unique_ptr<Watched>> watched_;
};
