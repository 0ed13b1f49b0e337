// A fake sysfs and /dev tree holding USB printer nodes laid out as the usblp driver lays them
// out, so that discovery and the USB link run on everything above the kernel.
#pragma once

#include <string>

#include "link/usb_printers.h"

namespace testing_support {

struct FakeUsbPrinter {
  std::string node;          // "lp0"
  std::string vendorId;      // "" leaves the idVendor file out
  std::string productId;     // "" leaves the idProduct file out
  std::string ieee1284Id;    // "" leaves the ieee1284_id file out
  std::string deviceTarget;  // what /dev/usb/<node> links to (a pseudo-terminal); "" for none
  std::string serial{};      // "" leaves the USB device's serial file out
};

// Adds one printer under root/sys and root/dev and returns the roots to discover it with.
UsbRoots AddFakeUsbPrinter(const std::string& root, const FakeUsbPrinter& printer);

}  // namespace testing_support
