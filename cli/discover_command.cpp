// `vantorn discover`: the printers a technician can reach from this machine, each given the
// identification exchange and nothing more: network printers on TCP port 9100 in the ranges named
// (or the networks of this machine's interfaces), the USB printer, and with --serial the serial
// ports.
#include <chrono>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/network_interfaces.h"
#include "cli/port_device.h"
#include "cli/text_table.h"
#include "link/port_config.h"
#include "link/port_devices.h"
#include "link/port_names.h"
#include "link/usb_printers.h"
#include "printer/identify.h"
#include "printer/model_rules.h"
#include "printer/model_token.h"
#include "printer/scan.h"
#include "util/printable_text.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Found {
  std::string port;                  // as --port takes it
  std::string address;               // TCP/IP only
  std::optional<std::string> token;  // none: a USB printer that did not answer
  std::chrono::milliseconds answer{0};
  std::string ieee1284;  // USB only
};

std::string NetworkText(const Network& network) {
  return FormatIpAddress(network.base) + "/" + std::to_string(network.prefix);
}

// The addresses to try, each once, in the order named; false after a usage error.
bool AddressesToScan(CommandContext& context, std::vector<uint32_t>& addresses) {
  std::vector<ScanRange> ranges;
  for (const std::string& target : context.options.arguments) {
    std::string error;
    const std::optional<ScanRange> range = ParseScanTarget(target, &error);
    if (!range) {
      context.usageError = "discover: " + error;
      return false;
    }
    ranges.push_back(*range);
  }
  // Said once every target is known good: a usage error prints nothing else.
  for (size_t i = 0; i < ranges.size(); ++i) {
    context.host.Diagnostic("scanning " +
                            DescribeScanTarget(context.options.arguments[i], ranges[i]));
  }
  if (context.options.arguments.empty()) {
    const std::vector<InterfaceAddress> interfaces = InterfaceAddresses();
    for (const InterfaceNetwork& chosen : NetworksOfInterfaces(interfaces)) {
      context.host.Diagnostic("scanning " + NetworkText(chosen.network) + " of " + chosen.name +
                              (chosen.narrowed ? " (its network is wider; only the /" +
                                                     std::to_string(kWidestInterfaceScan) +
                                                     " around its address)"
                                               : ""));
      ranges.push_back(RangeOf(chosen.network));
    }
    if (ranges.empty()) context.host.Diagnostic("no network of this machine to scan");
  }
  std::set<uint32_t> seen;
  for (const ScanRange& range : ranges) {
    for (const uint32_t host : HostsOf(range)) {
      if (seen.insert(host).second) addresses.push_back(host);
    }
  }
  return true;
}

void ScanNetwork(CommandContext& context, const std::vector<uint32_t>& addresses,
                 std::vector<Found>& found) {
  for (const ScanOutcome& outcome : ScanTcpPrinters(addresses)) {
    const std::string address = FormatIpAddress(outcome.address);
    switch (outcome.kind) {
      case ScanOutcome::Kind::NoPrinter:
        break;
      case ScanOutcome::Kind::InUse:
        context.host.Diagnostic(address + ": not asked, " + outcome.reason);
        break;
      case ScanOutcome::Kind::NoAnswer:
        context.host.Diagnostic(address + ": took the connection, but " + outcome.reason);
        break;
      case ScanOutcome::Kind::Answered:
        found.push_back({std::string(kTcpPortItem), address, outcome.token, outcome.answer, ""});
        break;
    }
  }
}

// The identification over a device port, as `identify` runs it: the port's lock is taken and no
// print queue is moved.
std::optional<std::string> Identify(CommandContext& context, const std::string& port,
                                    std::chrono::milliseconds& answer) {
  const PortChoice& chosen = context.port;
  const Clock::time_point start = Clock::now();
  // The port's own name chooses its kind here, not the port list's current entry.
  const Result<std::string, ExchangeFailure> token = ScanToken(QueryModelToken(
      context.link, FillPortConfig(port, port, chosen.address, chosen.Baud(), chosen.flowControl)));
  if (!token) {
    context.host.Diagnostic(port + ": " + token.failure().reason);
    return std::nullopt;
  }
  answer = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  return token.value();
}

// The USB printer the link reaches is listed whether or not it answers: its device id already
// says it is a printer.
void FindUsbPrinterRow(CommandContext& context, std::vector<Found>& found) {
  const UsbRoots roots = UsbRootsOf(context.link.Devices());
  if (!roots.refused.empty()) context.host.Diagnostic("USB: " + roots.refused);
  const std::optional<UsbPrinter> printer = FindUsbPrinter(roots);
  if (!printer) return;
  Found row{std::string(kUsbPortItem), "", std::nullopt, {}, printer->ieee1284Id};
  row.token = Identify(context, std::string(kUsbPortItem), row.answer);
  found.push_back(std::move(row));
}

// Serial ports whose device is there and where a printer answers at the chosen baud rate.
void FindSerialPrinters(CommandContext& context, std::vector<Found>& found) {
  for (const std::string_view item : kPortItems) {
    const std::string port(item);
    if (PortKindOf(port) != PortKind::Serial) continue;
    const Result<std::string, DevicePathError> device =
        MappedPortDevice(port, context.link.Devices());
    if (!device) context.host.Diagnostic(port + ": " + device.failure().reason);
    if (!device || !InspectPortDevice(device.value()).present) continue;
    Found row{port, "", std::nullopt, {}, ""};
    row.token = Identify(context, port, row.answer);
    if (row.token) found.push_back(std::move(row));
  }
}

JsonValue Row(const Found& found) {
  JsonValue::Object row{{"port", found.port}};
  if (!found.address.empty()) row.emplace_back("address", found.address);
  if (found.token) {
    const std::string& token = *found.token;
    const std::optional<int> version = VersionNumber(token);
    row.emplace_back("token", token);
    row.emplace_back("model_code", PrinterModelFromToken(token));
    row.emplace_back("version", version ? JsonValue(*version) : JsonValue());
    row.emplace_back("recovery", IsRecoveryToken(token));
    row.emplace_back("font_family", FontFamily(token, FontPrinterModelFromToken(token)));
    row.emplace_back("answer_ms", static_cast<int64_t>(found.answer.count()));
  } else {
    for (const char* field :
         {"token", "model_code", "version", "recovery", "font_family", "answer_ms"}) {
      row.emplace_back(field, JsonValue());
    }
  }
  if (found.port == kUsbPortItem) row.emplace_back("ieee1284", found.ieee1284);
  return row;
}

std::vector<std::string> TextRow(const Found& found) {
  if (!found.token) {
    return {found.port, "-", "no answer", "-", "-", "-", "-", "-", PrintableText(found.ieee1284)};
  }
  const std::string& token = *found.token;
  const std::optional<int> version = VersionNumber(token);
  // The printer's bytes, escaped: a terminal must show them, not act on them.
  return {found.port,
          found.address.empty() ? "-" : found.address,
          PrintableText(token),
          std::to_string(PrinterModelFromToken(token)),
          version ? std::to_string(*version) : "none",
          IsRecoveryToken(token) ? "yes" : "no",
          std::to_string(FontFamily(token, FontPrinterModelFromToken(token))),
          std::to_string(found.answer.count()) + " ms",
          PrintableText(found.ieee1284)};
}

}  // namespace

ExitStatus RunDiscover(CommandContext& context) {
  std::vector<uint32_t> addresses;
  if (!AddressesToScan(context, addresses)) return ExitStatus::Usage;

  // The link's taps belong to the thread that set them, and each address is tried on a worker
  // thread of its own: a trace holds only the USB and serial ports' exchanges.
  if (context.trace.IsOpen() && !addresses.empty()) {
    constexpr const char* kNotTraced =
        "the network scan's connections are not traced (each runs on a worker thread of its own); "
        "the USB and serial ports' exchanges are";
    context.trace.Note("scan", kNotTraced);
    context.host.Diagnostic(std::string("--trace: ") + kNotTraced);
  }
  std::vector<Found> found;
  ScanNetwork(context, addresses, found);
  FindUsbPrinterRow(context, found);
  if (context.options.serial) FindSerialPrinters(context, found);

  if (context.options.json) {
    JsonValue::Array rows;
    for (const Found& printer : found) rows.push_back(Row(printer));
    context.wholeReport = JsonValue(std::move(rows));
  } else {
    std::vector<std::vector<std::string>> rows{
        {"PORT", "ADDRESS", "TOKEN", "CODE", "VERSION", "RECOVERY", "FONT", "ANSWER", "IEEE-1284"}};
    for (const Found& printer : found) rows.push_back(TextRow(printer));
    context.out << TextTable(rows);
  }
  return ExitStatus::Success;
}
