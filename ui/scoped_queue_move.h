// The print queues on a port moved aside (held, for the USB printer) for one scope, and given
// back on every way out of it: a return, an exception, or a job ending early because it was
// interrupted. Should the process die in between, the journal MoveQueuesToFile keeps lets the
// next start give them back.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "ui/dialog.h"

class ScopedQueueMove {
 public:
  ScopedQueueMove(CVANTORNDlg& dlg, std::string winPort,
                  std::chrono::milliseconds pause = CVANTORNDlg::kQueueMovePause)
      : dlg_(dlg), winPort_(std::move(winPort)) {
    dlg_.MoveQueuesToFile(winPort_, pause);
  }
  ~ScopedQueueMove() { dlg_.RestoreQueuePorts(winPort_); }
  ScopedQueueMove(const ScopedQueueMove&) = delete;
  ScopedQueueMove& operator=(const ScopedQueueMove&) = delete;

 private:
  CVANTORNDlg& dlg_;
  std::string winPort_;
};

// The queues a download on the port portItem names holds for its scope: a serial or parallel
// port's, and the USB printer's own, since the print system's usb backend would take the printer
// from under the download for a receipt printed meanwhile. No local queue prints to TCP/IP.
inline std::optional<ScopedQueueMove> HoldQueuesFor(CVANTORNDlg& dlg, const std::string& portItem) {
  const std::optional<PortKind> kind = PortKindOf(portItem);
  if (!kind || *kind == PortKind::Tcp) return std::nullopt;
  dlg.m_strWinPort = portItem + ":";
  return std::optional<ScopedQueueMove>(std::in_place, dlg, dlg.m_strWinPort);
}
