// `vantorn ports`: where each port of the window leads on this machine, and whether this user may
// use it, so that a technician can fix a port before a download fails on it.
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/port_device.h"
#include "cli/text_table.h"
#include "link/port_config.h"
#include "link/port_devices.h"
#include "link/port_link.h"
#include "link/port_names.h"
#include "link/usb_printers.h"
#include "util/printable_text.h"

namespace {

const char* KindName(PortKind kind) {
  switch (kind) {
    case PortKind::Serial:
      return "serial";
    case PortKind::Parallel:
      return "parallel";
    case PortKind::Usb:
      return "usb";
    default:
      return "tcp";
  }
}

JsonValue OrNull(const std::string& text) {
  return text.empty() ? JsonValue() : JsonValue(text);
}

std::string YesNo(bool value) {
  return value ? "yes" : "no";
}

}  // namespace

ExitStatus RunPorts(CommandContext& context) {
  if (!context.options.arguments.empty()) {
    context.usageError = "ports takes no arguments";
    return ExitStatus::Usage;
  }
  const DeviceVariables& devices = context.link.Devices();
  const UsbRoots roots = UsbRootsOf(devices);
  const std::vector<UsbPrinter> printers = ListUsbPrinters(roots);

  std::string usbPath;  // the printer the USB port leads to, "" when none
  JsonValue::Array portsReport;
  std::vector<std::vector<std::string>> rows{{"PORT", "DEVICE", "PRESENT", "USABLE"}};
  std::vector<std::string> notes;  // why a port is not usable, too long for its cell
  // The window's list on this machine: the system's nine serial ports and its others.
  for (const std::string& name : PortListItems(SerialPortsBeyondList())) {
    // The kind comes from the same rule the jobs use, so this report cannot disagree with them.
    PortConfig config = FillPortConfig(name, name, context.port.address, 0, 0);
    if (config.kind == PortKind::Tcp) config.baudOrPort = context.port.tcpPort;
    const std::string device = PortDevice(config, devices);
    if (config.kind == PortKind::Usb) usbPath = device;
    if (config.kind == PortKind::Tcp) {
      // Without --ip the window's 0.0.0.0 would stand there, an address no printer has.
      const bool named = context.options.Ip().has_value();
      portsReport.emplace_back(
          JsonValue::Object{{"name", name},
                            {"kind", KindName(config.kind)},
                            {"device", named ? JsonValue(device) : JsonValue()},
                            {"address", named ? JsonValue(config.name) : JsonValue()},
                            {"port", config.baudOrPort}});
      rows.push_back({name, named ? device : "(give --ip)", "-", "-"});
      continue;
    }
    const PortDeviceState state = InspectPortDevice(device);
    JsonValue::Object port{{"name", name},
                           {"kind", KindName(config.kind)},
                           {"device", OrNull(device)},
                           {"present", state.present},
                           {"usable", state.usable},
                           {"group", OrNull(state.group)},
                           {"hint", OrNull(state.hint)}};
    std::string present = YesNo(state.present);
    if (!state.target.empty()) {
      port.emplace_back("target", state.target);
      present += " (" + state.target + ")";
    }
    portsReport.emplace_back(std::move(port));
    std::string usable = state.present ? YesNo(state.usable) : "-";
    if (!state.hint.empty()) {
      usable += " (see below)";
      notes.push_back(name + " (" + device + "): " + state.hint);
    }
    rows.push_back({name, device.empty() ? "(no printer found)" : device, present, usable});
  }

  JsonValue::Array usbReport;
  std::vector<std::vector<std::string>> usbRows;
  for (const UsbPrinter& printer : printers) {
    const bool used = !usbPath.empty() && printer.devicePath == usbPath;
    usbReport.emplace_back(JsonValue::Object{{"node", printer.node},
                                             {"device", printer.devicePath},
                                             {"vendorId", OrNull(printer.vendorId)},
                                             {"productId", OrNull(printer.productId)},
                                             {"ieee1284Id", OrNull(printer.ieee1284Id)},
                                             {"used", used}});
    const auto id = [](const std::string& part) { return part.empty() ? "????" : part; };
    usbRows.push_back({printer.node, printer.devicePath,
                       id(printer.vendorId) + ":" + id(printer.productId),
                       used ? "used for USB" : (printer.Qualifies() ? "" : "not used: no ids"),
                       PrintableText(printer.ieee1284Id)});
  }

  // The chosen port is opened as a job opens it, so the technician learns at once whether the
  // printer can be reached there, and if not, why.
  const PortChoice& chosen = context.port;
  const std::string& selected = chosen.port;
  const PortConfig probe = chosen.Config(chosen.Baud(), chosen.flowControl);
  PortLink& link = context.link;
  const bool opens = static_cast<bool>(link.Open(probe));
  link.Close();
  const PortOpenFailure* why = opens ? nullptr : link.LastOpenFailure();

  if (context.options.json) {
    context.report.emplace_back("ports", std::move(portsReport));
    context.report.emplace_back("usb", std::move(usbReport));
    JsonValue::Object selection{{"name", selected}, {"opens", opens}};
    if (why != nullptr) {
      selection.emplace_back("device", why->device);
      selection.emplace_back("reason", why->reason);
      selection.emplace_back("hint", OrNull(why->hint));
    }
    context.report.emplace_back("selected", std::move(selection));
  } else {
    context.out << TextTable(rows);
    for (const std::string& note : notes) context.out << note << "\n";
    context.out << "\nUSB printers:";
    context.out << (usbRows.empty() ? " none found\n" : "\n" + TextTable(usbRows));
    context.out << "\n" << selected << (opens ? " opens" : " does not open");
    if (why != nullptr) {
      context.out << ": " << why->device << ": " << why->reason;
      if (!why->hint.empty()) context.out << " (" << why->hint << ")";
    }
    context.out << "\n";
  }
  return ExitStatus::Success;
}
