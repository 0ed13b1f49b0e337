#include "link/port_names.h"

#include <algorithm>

#include "util/text.h"

std::optional<std::string_view> PortItemNamed(std::string_view name) {
  // A technician types com1 as often as COM1; the list holds the one spelling it knows.
  const auto entry = std::ranges::find_if(
      kPortItems, [name](std::string_view item) { return EqualsIgnoringCase(item, name); });
  if (entry == kPortItems.end()) return std::nullopt;
  return *entry;
}

std::string PortNameOf(std::string_view winPort) {
  return std::string(winPort.ends_with(':') ? winPort.substr(0, winPort.size() - 1) : winPort);
}

std::optional<PortKind> PortKindOf(std::string_view name) {
  const auto startsWith = [name](std::string_view prefix) {
    return EqualsIgnoringCase(name.substr(0, prefix.size()), prefix);
  };
  if (startsWith("COM")) return PortKind::Serial;
  if (startsWith("LPT")) return PortKind::Parallel;
  if (startsWith("USB")) return PortKind::Usb;
  if (startsWith("TCP")) return PortKind::Tcp;
  return std::nullopt;
}
