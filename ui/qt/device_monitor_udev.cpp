/*
 * Opens a netlink monitor for each Watch call on one udev context, created at the first call and
 * shared afterwards. A Qt socket notifier drains each monitor, which needs a running event loop.
 * An entry joins watched_ only after all steps succeed, and lives until the destructor.
 */
#include <libudev.h>

#include <QSocketNotifier>
#include <cerrno>

#include "ui/qt/device_monitor.h"

namespace {

const char* Subsystem(DeviceClass deviceClass) {
  switch (deviceClass) {
    case DeviceClass::Usb:
      return "usb";
    case DeviceClass::Disk:
      return "block";
    case DeviceClass::Hid:
      return "hid";
    case DeviceClass::Network:
      return "net";
  }
  return "";
}

// libudev reports some failures as a null result with errno, others as a negative errno.
int ErrnoOr(int fallback) {
  return errno != 0 ? errno : fallback;
}

}  // namespace

struct UdevDeviceMonitor::Watched {
  udev_monitor* monitor = nullptr;
  std::unique_ptr<QSocketNotifier> notifier;

  ~Watched() {
    // The notifier goes first because it watches a descriptor the monitor owns.
    notifier.reset();
    udev_monitor_unref(monitor);
  }
};

UdevDeviceMonitor::UdevDeviceMonitor() = default;

UdevDeviceMonitor::~UdevDeviceMonitor() {
  watched_.clear();
  if (udev_ != nullptr) udev_unref(udev_);
}

int UdevDeviceMonitor::Watch(DeviceClass deviceClass) {
  // Cleared so that ErrnoOr cannot pick up an older error.
  errno = 0;
  if (udev_ == nullptr) udev_ = udev_new();
  if (udev_ == nullptr) return ErrnoOr(ENOMEM);
  auto watched = std::make_unique<Watched>();
  watched->monitor = udev_monitor_new_from_netlink(udev_, "udev");
  if (watched->monitor == nullptr) return ErrnoOr(ENODEV);
  int result = udev_monitor_filter_add_match_subsystem_devtype(watched->monitor,
                                                               Subsystem(deviceClass), nullptr);
  if (result >= 0) result = udev_monitor_enable_receiving(watched->monitor);
  if (result < 0) return -result;
  udev_monitor* monitor = watched->monitor;
  watched->notifier =
      std::make_unique<QSocketNotifier>(udev_monitor_get_fd(monitor), QSocketNotifier::Read);
  // Each notice must be read, or the socket stays readable and the notifier keeps firing.
  QObject::connect(watched->notifier.get(), &QSocketNotifier::activated,
                   [monitor] { udev_device_unref(udev_monitor_receive_device(monitor)); });
  // Moving the pointer leaves the monitor captured above valid.
  watched_.push_back(std::move(watched));
  return 0;
}
