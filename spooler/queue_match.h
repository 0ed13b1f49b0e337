// Which print queues print to a port of the window, in the CUPS form: a queue prints to "COM3:"
// when its device URI is the serial device COM3 maps to, to "FILE:" when it is file:/dev/null, and
// to the USB printer when its URI names that printer as the print system's usb backend does.
#pragma once

#include <string>
#include <string_view>

#include "link/usb_printers.h"

// The device URI a queue on winPort has, without options: "COM3:" gives "serial:/dev/ttyS2",
// "LPT1:" "parallel:/dev/lp0", "FILE:" "file:/dev/null"; "" for any other text.
std::string PortDeviceUri(std::string_view winPort);

// Whether a queue whose device is deviceUri prints to winPort: its URI is the port's device URI,
// byte for byte, or that followed by '?' and options.
bool QueuePrintsToPort(std::string_view deviceUri, std::string_view winPort);

// Whether a queue whose device is deviceUri prints to printer. The print system's usb backend names
// a printer usb://MAKE/MODEL?serial=SERIAL, percent-encoded, the serial (and an interface number
// after it) optional, with the make, model and serial of the printer's IEEE-1284 id (MFG or
// MANUFACTURER, MDL or MODEL, SN, SERN or SERIALNUMBER), the serial the USB device's when the id
// has none. Make and model must be the printer's, and a serial, when the URI has one; letters
// compare without case. A printer whose id names no make or model has no queue.
bool QueuePrintsToUsbPrinter(std::string_view deviceUri, const UsbPrinter& printer);
