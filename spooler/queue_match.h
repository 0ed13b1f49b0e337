// Which print queues print to a port of the window. In the CUPS form (queue_match.cpp) a queue
// prints to "COM3:" when its device URI is the serial device COM3 maps to, to "FILE:" when it is
// file:/dev/null, and to the USB printer when its URI names that printer as the print system's usb
// backend does. In the Windows form (queue_match_win32.cpp) a queue's device is its port name.
#pragma once

#include <string>
#include <string_view>

#include "link/usb_printers.h"
#include "util/device_variables.h"

// The device a queue on winPort has, without options: under CUPS "COM3:" gives
// "serial:/dev/ttyS2", "LPT1:" "parallel:/dev/lp0", "FILE:" "file:/dev/null"; under Windows a
// serial or parallel port of the port list, or "FILE:", is its own device. "" for any other text.
// devices: what the technician named for the ports, as the link maps them.
std::string PortDeviceUri(std::string_view winPort, const DeviceVariables& devices);

// Whether a queue whose device is deviceUri prints to winPort: its device is the port's, byte for
// byte, under CUPS also followed by '?' and options. Under Windows a queue listed with several
// ports ("COM1:,COM2:") prints to none of them alone.
bool QueuePrintsToPort(std::string_view deviceUri, std::string_view winPort,
                       const DeviceVariables& devices);

// Whether deviceUri is a USB printer's: under CUPS a usb:// URI, under Windows a port "USB"
// followed by its number ("USB001").
bool IsUsbPrinterDevice(std::string_view deviceUri);

// Whether a queue whose device is deviceUri prints to printer. The print system's usb backend names
// a printer usb://MAKE/MODEL?serial=SERIAL, percent-encoded, the serial (and an interface number
// after it) optional, with the make, model and serial of the printer's IEEE-1284 id (MFG or
// MANUFACTURER, MDL or MODEL, SN, SERN or SERIALNUMBER), the serial the USB device's when the id
// has none. Make and model must be the printer's, and a serial, when the URI has one; letters
// compare without case. A printer whose id names no make or model has no queue. Under Windows a
// USB port does not name the printer behind it: every queue on one (IsUsbPrinterDevice) is the
// printer's.
bool QueuePrintsToUsbPrinter(std::string_view deviceUri, const UsbPrinter& printer);
