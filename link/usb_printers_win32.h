// The device-setup functions USB discovery calls on Windows, behind a table so that a test can
// list interfaces of its own making.
#pragma once

#include "util/win32.h"

#include <setupapi.h>

#include "link/usb_printers.h"

// One pointer per function, each of the type the headers declare, so that a call through the
// table is checked as a direct call would be.
struct UsbSetupCalls {
  decltype(&::SetupDiGetClassDevsA) SetupDiGetClassDevsA = nullptr;
  decltype(&::SetupDiEnumDeviceInterfaces) SetupDiEnumDeviceInterfaces = nullptr;
  decltype(&::SetupDiGetDeviceInterfaceDetailA) SetupDiGetDeviceInterfaceDetailA = nullptr;
  decltype(&::SetupDiDestroyDeviceInfoList) SetupDiDestroyDeviceInfoList = nullptr;
};

// The system's SetupAPI.
const UsbSetupCalls& SystemUsbSetupCalls();

// The class of USB printer interfaces, {28D78FAD-5A12-11D1-AE5B-0000F803A8C2}.
inline constexpr GUID kUsbPrintInterface{
    0x28d78fad, 0x5a12, 0x11d1, {0xae, 0x5b, 0x00, 0x00, 0xf8, 0x03, 0xa8, 0xc2}};
