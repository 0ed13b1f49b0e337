#include "link/port_config.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

std::string FormatIpAddress(uint32_t address) {
  char text[16];
  (void)std::snprintf(text, sizeof text, "%u.%u.%u.%u", (address >> 24) & 0xFFu,
                      (address >> 16) & 0xFFu, (address >> 8) & 0xFFu, address & 0xFFu);
  return text;
}

namespace {

void CopyName(PortConfig& config, std::string_view text) {
  const size_t n = std::min(text.size(), sizeof config.name - 1);
  std::memcpy(config.name, text.data(), n);
  config.name[n] = '\0';
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<PortKind> PortKindOf(std::string_view name) {
  if (StartsWithNoCase(name, "COM")) return PortKind::Serial;
  if (StartsWithNoCase(name, "LPT")) return PortKind::Parallel;
  if (StartsWithNoCase(name, "USB")) return PortKind::Usb;
  if (StartsWithNoCase(name, "TCP")) return PortKind::Tcp;
  return std::nullopt;
}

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
      CopyName(config, FormatIpAddress(ipAddress));
      config.baudOrPort = kPrinterTcpPort;
      break;
    case PortKind::Parallel:
    case PortKind::Usb:
      break;
  }
  return config;
}
