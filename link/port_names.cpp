/*
 * Sorts out port names by their text alone, without asking whether the port exists. PortNamed
 * tries the fixed list through PortItemNamed before it parses a COM number, while PortKindOf looks
 * only at the start, so "COM0" is serial there though PortNamed refuses it.
 */
#include "link/port_names.h"

#include <algorithm>

#include "util/text.h"

std::optional<std::string_view> PortItemNamed(std::string_view name) {
  // A technician types com1 as often as COM1; the list holds the one spelling it knows.
  const auto entry = std::ranges::find_if(
      kPortItems, [name](std::string_view item) { return EqualsIgnoringCase(item, name); });
  if (entry == kPortItems.end()) return std::nullopt;
  // The view points into kPortItems, not into name, so it outlives the caller's text.
  return *entry;
}

std::optional<std::string> PortNamed(std::string_view name) {
  if (const std::optional<std::string_view> item = PortItemNamed(name)) return std::string(*item);
  constexpr std::string_view kSerial = "COM";
  // Must come before the next line, where substr would throw on a name shorter than the prefix.
  if (!EqualsIgnoringCase(name.substr(0, kSerial.size()), kSerial)) return std::nullopt;
  const std::string_view digits = name.substr(kSerial.size());
  // Three digits at most keep number within 999, so the sum below cannot overflow.
  if (digits.empty() || digits.size() > 3 || digits.front() == '0') return std::nullopt;
  int number = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  if (number > kMostSerialPorts) return std::nullopt;
  return std::string(kSerial) + std::string(digits);
}

bool IsDevicePath(std::string_view name) {
  return name.starts_with('/');
}

std::vector<std::string> PortListItems(std::span<const std::string> moreSerial) {
  // Copies places 0 to 8; with two extra ports "USB" moves from 12 to 14, so kUsbPortIndex no
  // longer finds it.
  std::vector<std::string> items(kPortItems.begin(), kPortItems.begin() + kLastSerialPortIndex + 1);
  items.insert(items.end(), moreSerial.begin(), moreSerial.end());
  items.insert(items.end(), kPortItems.begin() + kLastSerialPortIndex + 1, kPortItems.end());
  return items;
}

std::string PortNameOf(std::string_view winPort) {
  return std::string(winPort.ends_with(':') ? winPort.substr(0, winPort.size() - 1) : winPort);
}

std::optional<PortKind> PortKindOf(std::string_view name) {
  const auto startsWith = [name](std::string_view prefix) {
    return EqualsIgnoringCase(name.substr(0, prefix.size()), prefix);
  };
  if (startsWith("COM") || IsDevicePath(name)) return PortKind::Serial;
  if (startsWith("LPT")) return PortKind::Parallel;
  if (startsWith("USB")) return PortKind::Usb;
  if (startsWith("TCP")) return PortKind::Tcp;
  return std::nullopt;
}
