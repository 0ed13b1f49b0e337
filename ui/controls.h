// Toolkit-free models of the dialog's controls. A face (the Qt window, the console) mirrors them
// on screen; the dialog's operations read and write only these, so they run without a display.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/port_config.h"

struct Control {
  bool enabled = true;
  bool visible = true;
};

// A drop-down list. Indexes and the "no selection" value -1 follow the combo box the dialog's
// operations were written against, so they can compare a selection with a table row directly.
struct ComboBox : Control {
  std::vector<std::string> items;
  int selection = -1;

  void ResetContent();
  int AddString(std::string_view text);  // appends; returns the new entry's index
  // Selects index; an index outside the list clears the selection and returns -1.
  int SetCurSel(int index);
  int GetCurSel() const { return selection; }
  int GetCount() const { return static_cast<int>(items.size()); }
  // The index of the entry equal to text, or -1.
  int FindStringExact(std::string_view text) const;
  // What the closed list shows: the selected entry's text, "" without a selection.
  std::string GetText() const;
};

struct IpAddressCtrl : Control {
  uint32_t address = 0;  // most significant byte is the first field

  std::string GetText() const;
  // False (and the address unchanged) when text is not a dotted address.
  bool SetText(std::string_view text);
};

struct CheckBox : Control {
  bool checked = false;
};

struct Edit : Control {
  std::string text;
};

struct StaticPicture : Control {
  int32_t bitmap = 0;  // resource id of the picture shown
};
