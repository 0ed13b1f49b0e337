// Dialog templates in memory, built from the template tables, for the system's own dialog manager:
// it lays the dialogs out in dialog units of the font each table names, as it would a compiled
// resource.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/resources.h"

// The window styles of a dialog built from a table.
struct DialogStyle {
  uint32_t style = 0;
  uint32_t extendedStyle = 0;
};

// Dialog 102: a popup with caption, system menu, minimise box and modal frame, centred, shown at
// creation, with a task-bar button and a static edge.
DialogStyle MainDialogStyle();
// Dialog 132: as the main window, but not visible at creation.
DialogStyle ProgressDialogStyle();
// Dialog 136: a modal box.
DialogStyle AboutDialogStyle();

// The extended template (DLGTEMPLATEEX and its items, in 16-bit words, each item 32-bit aligned),
// which alone carries the font's weight. Each row becomes one control in table order, which is the
// tab order.
std::vector<uint16_t> BuildDialogTemplate(const DlgTemplate& table, DialogStyle style);

// Registers the common controls' classes before the first dialog: the Windows 95 classes
// (ICC_WIN95_CLASSES, 0xFF) and then the IP address control's, which is not among them and
// without which the main window's template would not create. False when the system refused.
bool InitDialogClasses();

// The window class and style a row's control is created with.
struct ItemClass {
  const wchar_t* className = nullptr;
  uint32_t style = 0;
};
ItemClass ItemClassOf(const DlgItemTemplate& item);
