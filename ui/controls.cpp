/*
 * Implements the list and IP address models over plain data: a selection is an index into the
 * strings, and an address is a number converted to text on demand.
 */
#include "ui/controls.h"

#include <algorithm>

#include "link/port_config.h"

void ComboBox::ResetContent() {
  items.clear();
  // Left alone, the old index would make GetText read past the emptied vector.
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

std::string IpAddressCtrl::GetText() const {
  return FormatIpAddress(address);
}

bool IpAddressCtrl::SetText(std::string_view text) {
  const std::optional<uint32_t> parsed = ParseIpAddress(text);
  if (parsed) address = *parsed;
  return parsed.has_value();
}
