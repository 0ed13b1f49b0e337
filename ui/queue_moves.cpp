// The dialog's print queue moves: the remembered queues are the dialog's own table, the spooler
// does the moving, the journal keeps them safe from a run that dies meanwhile, and what the
// spooler has to say goes to the host's Diagnostic.
#include <thread>
#include <vector>

#include "spooler/print_queues.h"
#include "spooler/queue_journal.h"
#include "ui/dialog.h"
#include "util/printable_text.h"
#include "util/run_lock.h"

namespace {

std::vector<MovedQueue> RememberedQueues(const CVANTORNDlg& dlg) {
  std::vector<MovedQueue> queues;
  queues.reserve(dlg.m_nQueueCount);
  for (uint32_t i = 0; i < dlg.m_nQueueCount; ++i) {
    queues.push_back({dlg.m_strQueueNames[i], dlg.m_strQueueUris[i], dlg.m_bQueueWasStopped[i],
                      dlg.m_bQueueHeld[i]});
  }
  return queues;
}

// "COM3" of "COM3:".
std::string PortName(const std::string& winPort) {
  return winPort.ends_with(':') ? winPort.substr(0, winPort.size() - 1) : winPort;
}

}  // namespace

void CVANTORNDlg::JournalDeleter::operator()(QueueJournal* journal) const {
  delete journal;
}

bool CVANTORNDlg::MoveQueuesToFile(const std::string& winPort, std::chrono::milliseconds pause) {
  // Queues still moved would otherwise be forgotten and stay on "FILE:" for good.
  RestoreQueuePorts(winPort);
  const std::string port = PortName(winPort);
  const std::optional<PortKind> kind = PortKindOf(port);
  if (!kind || *kind == PortKind::Tcp) return true;
  const SpoolerNote note = [this](const std::string& line) { m_host.Diagnostic(line); };
  // Another run of ours using the port may have its queues away; they are its to give back. Nor
  // does anything move without the lock: the port's open then refuses the job for the same reason.
  if (const Status held = HoldPortLock(port); !held) {
    note(held.failure().code == kLockHeld
             ? "print queues: " + port + " is " + held.failure().reason +
                   ", so no queue printing to it was moved"
             : "print queues: no lock for " + port + " can be taken (" + held.failure().reason +
                   "), so no queue printing to it was moved");
    return true;
  }
  const std::string stateDir = StateDirectory();
  // Queues a run that ended left away from this port come back first, and move with the rest.
  for (const std::string& line : GiveBackStrandedQueues(stateDir, winPort)) note(line);
  const Result<std::vector<MovedQueue>> found =
      FindQueuesOnPort(winPort, m_strQueueNames.size(), note);
  // Without a spooler there is nothing to take the port from, so the job goes on.
  if (!found) {
    note(found.failure().reason);
    return true;
  }
  if (found.value().empty()) return true;
  // Nothing moves that a start after a crash could not give back.
  Result<QueueJournal> journal = QueueJournal::Begin(stateDir, winPort, found.value());
  if (!journal) {
    note("print queues: no journal can be kept (" + journal.failure().reason +
         "), so no queue printing to " + port + " was moved");
    return true;
  }
  m_queueJournal.reset(new QueueJournal(std::move(journal.value())));
  for (const MovedQueue& queue : found.value()) {
    m_strQueueNames[m_nQueueCount] = queue.name;
    m_strQueueUris[m_nQueueCount] = queue.deviceUri;
    m_bQueueWasStopped[m_nQueueCount] = queue.wasStopped;
    m_bQueueHeld[m_nQueueCount] = queue.held;
    ++m_nQueueCount;
  }
  SetQueuePorts("FILE:");
  std::this_thread::sleep_for(pause);
  return true;
}

bool CVANTORNDlg::SetQueuePorts(const std::string& newPort) {
  if (m_nQueueCount == 0) return true;
  const std::vector<MovedQueue> queues = RememberedQueues(*this);
  const SpoolerNote note = [this](const std::string& line) { m_host.Diagnostic(line); };
  if (newPort == "FILE:") {
    const Status moved = MoveQueuesAway(queues, note);
    // Each refused queue was noted as it was refused.
    if (!moved && moved.failure().code != kQueuesRefused) note(moved.failure().reason);
    return moved.ok();
  }
  const QueuesGivenBack back = GiveQueuesBack(queues, note);
  if (!back.complete()) {
    std::string names;
    for (const MovedQueue& queue : back.stillAway)
      names += (names.empty() ? "" : ", ") + PrintableText(queue.name);
    note("print queues: " + names + " did not come back (" + back.failure +
         "); the next start tries again");
  }
  if (m_queueJournal) {
    if (const Status settled = m_queueJournal->Settle(back.stillAway); !settled) {
      note("print queues: " + settled.failure().reason);
    }
    m_queueJournal.reset();
  }
  return back.complete();
}

bool CVANTORNDlg::RestoreQueuePorts(const std::string& winPort) {
  if (m_nQueueCount != 0) {
    SetQueuePorts(winPort);
    m_nQueueCount = 0;
  }
  return true;
}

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
