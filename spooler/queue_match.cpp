/*
 * Decides from a CUPS device URI whether a queue prints to a port or to a USB printer. For a port,
 * the name is first turned into the URI of its device, which the queue's URI must equal up to its
 * options. For a USB printer, make, model and serial are cut from the URI, decoded and compared
 * with the printer's IEEE-1284 id. A broken escape in a compared part means no match.
 */
#include "spooler/queue_match.h"

#include <algorithm>
#include <optional>

#include "link/port_devices.h"
#include "link/port_link.h"
#include "link/port_names.h"
#include "util/text.h"

namespace {

// The value of the first of keys in an IEEE-1284 id ("MFG:Maker;MDL:Model;"); keys without case.
std::string_view IdValue(std::string_view id, std::initializer_list<std::string_view> keys) {
  // The order of keys decides, not that of the id: for MODEL then MDL, "MDL:A;MODEL:B;" gives B. A
  // key found with an empty value ends the search too. The result points into id.
  for (const std::string_view key : keys) {
    for (std::string_view rest = id; !rest.empty();) {
      const size_t end = rest.find(';');
      const std::string_view pair = rest.substr(0, end);
      rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
      const size_t colon = pair.find(':');
      if (colon != std::string_view::npos && EqualsIgnoringCase(Trim(pair.substr(0, colon)), key)) {
        return Trim(pair.substr(colon + 1));
      }
    }
  }
  return {};
}

// %XX escapes decoded; nullopt for a broken one.
std::optional<std::string> Decoded(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must be there: in "a%2" the escape starts at 1 and 1 + 2 reaches the size 3, so
    // it is broken. "%20" gives 2 * 16 + 0 = 32, a space.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = HexDigit(text[i + 1]);
    const int low = HexDigit(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

}  // namespace

std::string PortDeviceUri(std::string_view winPort, const DeviceVariables& devices) {
  if (winPort == "FILE:") return "file:/dev/null";
  if (winPort.size() < 2 || winPort.back() != ':') return {};
  const std::string name = PortNameOf(winPort);
  const std::string device = PortDevicePath(name, devices);
  // Without this return a port with no device would come out as a bare "parallel:".
  if (device.empty()) return {};
  // Only a serial or a parallel port maps to a device here.
  return (PortKindOf(name) == PortKind::Serial ? "serial:" : "parallel:") + device;
}

bool QueuePrintsToPort(std::string_view deviceUri, std::string_view winPort,
                       const DeviceVariables& devices) {
  const std::string device = PortDeviceUri(winPort, devices);
  // Every text starts with an empty one, so an empty device has to be refused first, or an empty
  // URI would match an unknown port.
  if (device.empty() || !deviceUri.starts_with(device)) return false;
  // Options follow a '?'; anything else after the path names another device (ttyS2 is no ttyS20).
  return deviceUri.size() == device.size() || deviceUri[device.size()] == '?';
}

bool IsUsbPrinterDevice(std::string_view deviceUri) {
  return deviceUri.starts_with("usb://");
}

bool QueuePrintsToUsbPrinter(std::string_view deviceUri, const UsbPrinter& printer) {
  const std::string_view make = IdValue(printer.ieee1284Id, {"MANUFACTURER", "MFG"});
  const std::string_view model = IdValue(printer.ieee1284Id, {"MODEL", "MDL"});
  if (make.empty() || model.empty() || !IsUsbPrinterDevice(deviceUri)) return false;
  std::string_view rest = deviceUri.substr(6);
  const size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return false;
  const size_t question = rest.find('?', slash);
  const std::optional<std::string> uriMake = Decoded(rest.substr(0, slash));
  // In "Maker/Model?serial=A1" the slash is at 5 and the question mark at 11, so the model is the
  // 11 - 5 - 1 = 5 characters from 6.
  const std::optional<std::string> uriModel = Decoded(
      rest.substr(slash + 1, question == std::string_view::npos ? question : question - slash - 1));
  if (!uriMake || !uriModel || !EqualsIgnoringCase(*uriMake, make) ||
      !EqualsIgnoringCase(*uriModel, model)) {
    return false;
  }
  if (question == std::string_view::npos) return true;
  std::string_view serial = IdValue(printer.ieee1284Id, {"SERIALNUMBER", "SERN", "SN"});
  // The USB device's own serial counts only when the id gives none.
  if (serial.empty()) serial = printer.serial;
  for (rest = rest.substr(question + 1); !rest.empty();) {
    const size_t end = rest.find('&');
    const std::string_view option = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (!option.starts_with("serial=")) continue;
    const std::optional<std::string> uriSerial = Decoded(option.substr(7));
    // The first serial option settles it; a printer with no known serial never matches a URI that
    // asks for one.
    return uriSerial && !serial.empty() && EqualsIgnoringCase(*uriSerial, serial);
  }
  // With no serial in the options, make and model are enough, so two printers of one model both
  // match.
  return true;
}
