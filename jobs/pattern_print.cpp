// The test pattern behind "패턴인쇄": a check of the cable and port before a download. It needs no
// identification and moves no print queues, so it can show whether the port itself works.
#include <cstdlib>

#include "printer/identify.h"
#include "printer/printer_commands.h"
#include "ui/dialog.h"
#include "ui/wait_cursor.h"

void CVANTORNDlg::OnPatternPrint() {
  (void)PrintPattern();
}

bool CVANTORNDlg::PrintPattern() {
  UpdateData(true);
  const WaitCursor cursor(m_host);
  const auto baud = static_cast<int32_t>(std::strtol(m_cbBaud.GetText().c_str(), nullptr, 10));
  // Whatever the flow-control list holds, the pattern goes out without flow control.
  const PortConfig config = PortConfigFor(m_cbPort.GetText(), baud, 0);
  const Result<int32_t> taken = PrintTestPattern(config, m_chkSelf.checked);
  if (!taken) {
    ShowMessage(MsgId::PatternPortUnableToConnect);
    return false;
  }
  m_lastTransfer = {};
  m_lastTransfer.total = static_cast<int64_t>(
      printer_wire::kPattern.size() + (m_chkSelf.checked ? printer_wire::kPatternSelfMenu.size()
                                                         : printer_wire::kPatternCut.size()));
  m_lastTransfer.written = taken.value();
  m_lastTransfer.taken = taken.value();
  return true;
}
