#include "cli/fleet_targets.h"

#include "link/port_config.h"
#include "link/port_link.h"
#include "link/port_names.h"
#include "util/printable_text.h"
#include "util/private_files.h"
#include "util/text.h"

namespace {

// A list of printers a person keeps is a few hundred lines at most; anything longer, a device or a
// FIFO is not one.
constexpr size_t kTargetsLimit = 64 * 1024;
// What `discover --json` writes for the largest networks it scans (a /16 is 65,536 addresses, a
// row some 200 bytes), with room to spare.
constexpr size_t kDiscoverListLimit = 32 * 1024 * 1024;
// How much of a line that names no printer is quoted back: enough to find it in the file.
constexpr size_t kQuotedLineLimit = 80;

// A target named as a --targets line or a discover list's "port" names it, as --port takes a
// port; why: what is wrong with a device path that names none.
std::optional<FleetTarget> TargetNamed(std::string_view word, std::string& why) {
  if (const std::optional<PrinterAddress> address = ParsePrinterAddress(word)) {
    return FleetTarget{std::string(kTcpPortItem), address->address, address->port};
  }
  const std::optional<std::string> port = PortFromName(word, why);
  if (!port || PortKindOf(*port) == PortKind::Tcp) return std::nullopt;
  return FleetTarget{*port, std::nullopt};
}

}  // namespace

std::string FleetTarget::Name() const {
  return address ? PrinterAddress{*address, tcpPort}.Text() : port;
}

std::string TargetsFromLines(std::string_view text, const std::string& file,
                             std::vector<FleetTarget>& targets) {
  size_t number = 0;
  while (!text.empty()) {
    ++number;
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const std::string word(Trim(line.substr(0, line.find('#'))));
    if (word.empty()) continue;
    std::string why;
    const std::optional<FleetTarget> target = TargetNamed(word, why);
    if (!target) {
      // The file may hold anything: the quote is escaped, and a long line is cut.
      std::string quoted = "\"" + PrintableText(std::string_view(word).substr(0, kQuotedLineLimit));
      quoted += word.size() > kQuotedLineLimit
                    ? "\"... (a line of " + std::to_string(line.size()) + " bytes)"
                    : "\"";
      const std::string where = file + ":" + std::to_string(number) + ": ";
      if (!why.empty()) return where + PrintableText(why);
      return where + quoted +
             " is neither an address like 192.168.0.10 nor a port name (COM1, COM12, LPT1, USB)";
    }
    targets.push_back(*target);
  }
  return "";
}

std::string TargetsFromDiscoverList(std::string_view text, const std::string& file,
                                    std::vector<FleetTarget>& targets) {
  // Read a printer at a time: a tree of the whole list would take many times the file.
  size_t number = 0;
  std::string error;
  const bool read =
      JsonValue::ForEachInArray(text, {"port", "address"}, [&](const JsonValue::Members& entry) {
        ++number;
        const std::string where = file + ": printer " + std::to_string(number);
        const std::optional<std::string>& port = entry[0];
        if (!port) {
          error = where + " has no \"port\"";
          return false;
        }
        const std::optional<std::string_view> name = PortItemNamed(*port);
        if (!name) {
          error = where + ": \"" + PrintableText(*port) + "\" is not a port name";
          return false;
        }
        FleetTarget target{std::string(*name), std::nullopt};
        if (PortKindOf(*name) == PortKind::Tcp) {
          if (entry[1]) target.address = ParseIpAddress(*entry[1]);
          if (!target.address) {
            error = where + " is on TCP/IP without an \"address\" like 192.168.0.10";
            return false;
          }
        }
        targets.push_back(std::move(target));
        return true;
      });
  if (!error.empty()) return error;
  if (!read) return file + ": not a JSON array";
  return "";
}

std::string GatherTargets(const GlobalOptions& options, std::vector<FleetTarget>& targets) {
  for (const PrinterAddress& address : options.ips) {
    targets.push_back({std::string(kTcpPortItem), address.address, address.port});
  }
  if (!options.targetsPath.empty()) {
    const Result<std::string, FileError> lines = ReadSmallFile(options.targetsPath, kTargetsLimit);
    if (!lines) return "--targets: " + lines.failure().reason;
    std::string error = TargetsFromLines(lines.value(), options.targetsPath, targets);
    if (!error.empty()) return error;
  }
  if (!options.discoverPath.empty()) {
    const Result<std::string, FileError> list =
        ReadSmallFile(options.discoverPath, kDiscoverListLimit);
    if (!list) return "--from-discover: " + list.failure().reason;
    std::string error = TargetsFromDiscoverList(list.value(), options.discoverPath, targets);
    if (!error.empty()) return error;
  }
  if (targets.empty()) return "no printer to run on: the lists name none";
  return "";
}
