// USB printers as the device-setup interface lists them: the present interfaces of the USB printer
// class, each with a device path that carries the USB device's vendor and product numbers.
#include "link/usb_printers_win32.h"

#include <cstddef>
#include <cstring>

namespace {

// What follows marker in path up to the next '&' or '#', "" without the marker. Compared exactly:
// the platform writes the markers in lower case.
std::string MarkedNumber(const std::string& path, const char* marker) {
  const size_t at = path.find(marker);
  if (at == std::string::npos) return {};
  const size_t from = at + std::strlen(marker);
  return path.substr(from, path.find_first_of("&#", from) - from);
}

// The interface's device path, or nullopt when its detail cannot be sized or fetched.
std::optional<std::string> InterfacePath(const UsbSetupCalls& calls, HDEVINFO set,
                                         SP_DEVICE_INTERFACE_DATA& member) {
  DWORD size = 0;
  if (calls.SetupDiGetDeviceInterfaceDetailA(set, &member, nullptr, 0, &size, nullptr) ||
      GetLastError() != ERROR_INSUFFICIENT_BUFFER ||
      size <= offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath)) {
    return std::nullopt;
  }
  // Zero-filled, and aligned for the record as operator new aligns any block.
  std::vector<char> block(size);
  auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(block.data());
  detail->cbSize = sizeof *detail;  // the fixed part only, as the call expects
  if (!calls.SetupDiGetDeviceInterfaceDetailA(set, &member, detail, size, nullptr, nullptr)) {
    return std::nullopt;
  }
  const size_t room = size - offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath);
  return std::string(detail->DevicePath, strnlen(detail->DevicePath, room));
}

}  // namespace

const UsbSetupCalls& SystemUsbSetupCalls() {
  static const UsbSetupCalls calls{&::SetupDiGetClassDevsA, &::SetupDiEnumDeviceInterfaces,
                                   &::SetupDiGetDeviceInterfaceDetailA,
                                   &::SetupDiDestroyDeviceInfoList};
  return calls;
}

UsbRoots UsbRootsOf(const DeviceVariables& /*devices*/) {
  return {};
}

std::vector<UsbPrinter> ListUsbPrinters(const UsbRoots& roots) {
  const UsbSetupCalls& calls = roots.setup != nullptr ? *roots.setup : SystemUsbSetupCalls();
  std::vector<UsbPrinter> printers;
  const HDEVINFO set = calls.SetupDiGetClassDevsA(&kUsbPrintInterface, nullptr, nullptr,
                                                  DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) return printers;
  for (DWORD index = 0;; ++index) {
    SP_DEVICE_INTERFACE_DATA member{};
    member.cbSize = sizeof member;
    if (!calls.SetupDiEnumDeviceInterfaces(set, nullptr, &kUsbPrintInterface, index, &member)) {
      break;
    }
    // An interface whose detail cannot be had is passed over; the next may still be a printer.
    if (std::optional<std::string> path = InterfacePath(calls, set, member)) {
      printers.push_back(
          {"", *path, MarkedNumber(*path, "vid_"), MarkedNumber(*path, "pid_"), "", ""});
    }
  }
  calls.SetupDiDestroyDeviceInfoList(set);
  return printers;
}
