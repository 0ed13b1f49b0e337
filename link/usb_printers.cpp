// The choice among the USB printers the platform lists, the same on every platform.
#include "link/usb_printers.h"

#include <cstring>

std::optional<UsbPrinter> FindUsbPrinter(const UsbRoots& roots) {
  std::optional<UsbPrinter> found;
  // Every qualifying printer replaces the last, so the last one listed is the one used.
  for (UsbPrinter& printer : ListUsbPrinters(roots)) {
    if (printer.Qualifies() && printer.devicePath.size() <= kUsbPathMax) found = std::move(printer);
  }
  return found;
}

int32_t FindUsbPrinterPath(char* path, const UsbRoots& roots) {
  const std::optional<UsbPrinter> printer = FindUsbPrinter(roots);
  if (!printer) return 0;
  std::memcpy(path, printer->devicePath.c_str(), printer->devicePath.size() + 1);
  return 1;
}
