#include "ui/controls.h"

#include <algorithm>
#include <charconv>

#include "link/port_config.h"

void ComboBox::ResetContent() {
  items.clear();
  selection = -1;
}

int ComboBox::AddString(std::string_view text) {
  items.emplace_back(text);
  return GetCount() - 1;
}

int ComboBox::SetCurSel(int index) {
  selection = index >= 0 && index < GetCount() ? index : -1;
  return selection;
}

int ComboBox::FindStringExact(std::string_view text) const {
  const auto found = std::find(items.begin(), items.end(), text);
  return found == items.end() ? -1 : static_cast<int>(found - items.begin());
}

std::string ComboBox::GetText() const {
  return selection < 0 ? std::string() : items[selection];
}

std::optional<uint32_t> ParseIpAddress(std::string_view text) {
  uint32_t address = 0;
  for (int field = 0; field < 4; ++field) {
    if (field > 0) {
      if (text.empty() || text.front() != '.') return std::nullopt;
      text.remove_prefix(1);
    }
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

std::string IpAddressCtrl::GetText() const {
  return FormatIpAddress(address);
}

bool IpAddressCtrl::SetText(std::string_view text) {
  const std::optional<uint32_t> parsed = ParseIpAddress(text);
  if (parsed) address = *parsed;
  return parsed.has_value();
}
