// A dialog built from a table, laid out for the DPI of the monitor it is on. The programs are
// per-monitor aware (window.manifest): nothing stretches their windows, so each dialog lays itself
// out again when the system says its monitor's DPI changed (WM_DPICHANGED), as the dialog manager
// laid it out at its start: the table's font made at that DPI, and every control placed in dialog
// units of that font. What dialog units leave out scales by the DPI alone (DpiScaled).
#pragma once

#include "util/win32.h"

#include "ui/resources.h"

// The DPI of 100 %, which the window's pixel sizes and pictures are drawn for.
inline constexpr UINT kDesignDpi = 96;

// The DPI window is drawn at: its monitor's (Windows 10 1607 and later), else the system's.
UINT WindowDpi(HWND window);
// Pixels at dpi of what is pixels at 100 %.
int DpiScaled(int pixels, UINT dpi);

class DialogLayout {
 public:
  explicit DialogLayout(const DlgTemplate& table) : table_(table) {}
  ~DialogLayout();
  DialogLayout(const DialogLayout&) = delete;
  DialogLayout& operator=(const DialogLayout&) = delete;

  // Makes the table's font at dpi, gives it to every control of the table and places each where
  // its row says, in dialog units of that font. Returns the table's client size in pixels; the
  // window's own size is the caller's.
  SIZE Apply(HWND dialog, UINT dpi);

  UINT dpi() const { return dpi_; }
  // The font the controls have: the dialog's own font made for the current DPI.
  HFONT font() const { return font_; }
  // The height of a line of that font.
  int LineHeight() const { return base_.y; }
  RECT Pixels(const DluRect& rect) const;

 private:
  const DlgTemplate& table_;
  UINT dpi_ = kDesignDpi;
  HFONT font_ = nullptr;
  DialogBaseUnits base_;
};

// Tells the dialog manager to leave dialog's DPI changes to it: from Windows 10 1703 on it would
// otherwise resize and re-lay a per-monitor dialog itself, the fonts it did not make among them.
void KeepDpiChangesToItself(HWND dialog);
// Sizes window so that its client area is client, at the top left corner at, keeping the frame
// the window has now.
void SetClientSize(HWND window, POINT at, SIZE client);
// Puts window where WM_DPICHANGED's lParam suggests, which keeps it on the monitor that asked,
// and returns the rectangle's top left corner, where its layout at the new DPI goes.
POINT TakeSuggestedRect(HWND window, LPARAM suggested);
