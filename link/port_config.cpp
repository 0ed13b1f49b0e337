/*
 * Converts IPv4 addresses between dotted text and a number holding the first field in its top
 * byte, and fills a PortConfig. The list text, not the port name, decides the kind, and the kind
 * decides which other arguments are used.
 */
#include "link/port_config.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>

std::string FormatIpAddress(uint32_t address) {
  // The longest text, four fields of three digits with three dots, takes 15 characters and the
  // closing zero.
  char text[16];
  (void)std::snprintf(text, sizeof text, "%u.%u.%u.%u", (address >> 24) & 0xFFu,
                      (address >> 16) & 0xFFu, (address >> 8) & 0xFFu, address & 0xFFu);
  return text;
}

std::optional<uint32_t> ParseIpAddress(std::string_view text) {
  uint32_t address = 0;
  for (int field = 0; field < 4; ++field) {
    if (field > 0) {
      if (text.empty() || text.front() != '.') return std::nullopt;
      text.remove_prefix(1);
    }
    // When only digits remain the search gives npos, which min turns into the text's length. A
    // lone "0" passes, but "01" is refused.
    const size_t digits = std::min(text.find_first_not_of("0123456789"), text.size());
    if (digits == 0 || digits > 3 || (digits > 1 && text.front() == '0')) return std::nullopt;
    unsigned value = 0;
    std::from_chars(text.data(), text.data() + digits, value);
    if (value > 255) return std::nullopt;
    address = (address << 8) | value;
    text.remove_prefix(digits);
  }
  if (!text.empty()) return std::nullopt;
  return address;
}

namespace {

void CopyName(PortConfig& config, std::string_view text) {
  const size_t n = std::min(text.size(), sizeof config.name - 1);
  std::memcpy(config.name, text.data(), n);
  config.name[n] = '\0';
}

}  // namespace

PortConfig FillPortConfig(std::string_view portName, std::string_view portListText,
                          uint32_t ipAddress, int32_t baud, int32_t flowControl) {
  PortConfig config;
  CopyName(config, portName);
  // A list text of no known kind is the USB printer, the list's default entry.
  config.kind = PortKindOf(portListText).value_or(PortKind::Usb);
  switch (config.kind) {
    case PortKind::Serial:
      config.baudOrPort = baud;
      config.flowControl = flowControl;
      break;
    case PortKind::Tcp:
      // Overwrites the port name copied above, so a TCP port is named by its address.
      CopyName(config, FormatIpAddress(ipAddress));
      config.baudOrPort = kPrinterTcpPort;
      break;
    case PortKind::Parallel:
    case PortKind::Usb:
      break;
  }
  return config;
}
