// The dialog's three lists as the window fills them, with no flow control, so that a test selects
// a port by its name without running the window's whole start-up (language, device notices).
#pragma once

#include "ui/dialog.h"

namespace testing_support {

inline void FillDialogLists(CVANTORNDlg& dlg) {
  for (std::string_view item : kPortItems) dlg.m_cbPort.AddString(item);
  for (std::string_view item : kBaudItems) dlg.m_cbBaud.AddString(item);
  for (std::string_view item : kFlowItems) dlg.m_cbFlow.AddString(item);
  dlg.m_cbBaud.SetCurSel(4);
  dlg.m_cbFlow.SetCurSel(0);
}

}  // namespace testing_support
