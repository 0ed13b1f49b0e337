// The start-up's look for print queues that runs which have ended left away from their port.
#include <string>
#include <vector>

#include "spooler/queue_journal.h"
#include "ui/dialog.h"
#include "util/run_lock.h"

void CVANTORNDlg::RecoverStrandedQueues() {
  const std::vector<std::string> lines = GiveBackStrandedQueues(StateDirectory());
  if (lines.empty()) return;
  std::string text;
  for (const std::string& line : lines) {
    m_host.Diagnostic(line);
    text += (text.empty() ? "" : "\n") + line;
  }
  m_host.MessageBox(text, "Print queues", {MsgIcon::Exclamation, MsgButtons::Ok}, {});
}
