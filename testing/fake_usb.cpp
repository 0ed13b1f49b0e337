/*
 * Builds the fake tree from real folders, small text files and symbolic links. Calls with the same
 * root and different nodes put printers side by side.
 */
#include "testing/fake_usb.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace testing_support {

namespace {

void WriteFile(const fs::path& path, const std::string& text) {
  if (text.empty()) return;
  std::ofstream(path) << text << "\n";
}

}  // namespace

UsbRoots AddFakeUsbPrinter(const std::string& root, const FakeUsbPrinter& printer) {
  UsbRoots roots{root + "/sys", root + "/dev"};
  // Each printer is its own USB device with one printer interface, as on a real bus.
  const fs::path usbDevice = fs::path(roots.sysfs) / "devices/usb1" / ("1-" + printer.node);
  // Node "lp0" gives devices/usb1/1-lp0/1-lp0:1.0 under the sysfs root.
  const fs::path interface = usbDevice / ("1-" + printer.node + ":1.0");
  fs::create_directories(interface);
  WriteFile(usbDevice / "idVendor", printer.vendorId);
  WriteFile(usbDevice / "idProduct", printer.productId);
  WriteFile(usbDevice / "serial", printer.serial);
  WriteFile(interface / "ieee1284_id", printer.ieee1284Id);

  const fs::path classEntry = fs::path(roots.sysfs) / "class/usbmisc" / printer.node;
  fs::create_directories(classEntry);
  // The link stores its target as given, so a relative root would be resolved from the class
  // entry's folder. Adding the same node twice throws here, as the link already exists.
  fs::create_directory_symlink(interface, classEntry / "device");

  fs::create_directories(fs::path(roots.dev) / "usb");
  if (!printer.deviceTarget.empty()) {
    fs::create_symlink(printer.deviceTarget, fs::path(roots.dev) / "usb" / printer.node);
  }
  return roots;
}

}  // namespace testing_support
