// The dialog's print queue moves: the remembered queues are the dialog's own table, the spooler
// does the moving, and what it has to say goes to the host's Diagnostic.
#include <thread>
#include <vector>

#include "spooler/print_queues.h"
#include "ui/dialog.h"

namespace {

std::vector<MovedQueue> RememberedQueues(const CVANTORNDlg& dlg) {
  std::vector<MovedQueue> queues;
  queues.reserve(dlg.m_nQueueCount);
  for (uint32_t i = 0; i < dlg.m_nQueueCount; ++i) {
    queues.push_back({dlg.m_strQueueNames[i], dlg.m_strQueueUris[i], dlg.m_bQueueWasStopped[i]});
  }
  return queues;
}

}  // namespace

bool CVANTORNDlg::MoveQueuesToFile(const std::string& winPort, std::chrono::milliseconds pause) {
  // Queues still moved would otherwise be forgotten and stay on "FILE:" for good.
  RestoreQueuePorts(winPort);
  const Result<std::vector<MovedQueue>> found =
      FindQueuesOnPort(winPort, m_strQueueNames.size(),
                       [this](const std::string& line) { m_host.Diagnostic(line); });
  // Without a spooler there is nothing to take the port from, so the job goes on.
  if (!found) {
    m_host.Diagnostic(found.failure().reason);
    return true;
  }
  for (const MovedQueue& queue : found.value()) {
    m_strQueueNames[m_nQueueCount] = queue.name;
    m_strQueueUris[m_nQueueCount] = queue.deviceUri;
    m_bQueueWasStopped[m_nQueueCount] = queue.wasStopped;
    ++m_nQueueCount;
  }
  if (m_nQueueCount == 0) return true;
  SetQueuePorts("FILE:");
  std::this_thread::sleep_for(pause);
  return true;
}

bool CVANTORNDlg::SetQueuePorts(const std::string& newPort) {
  if (m_nQueueCount == 0) return true;
  const std::vector<MovedQueue> queues = RememberedQueues(*this);
  const SpoolerNote note = [this](const std::string& line) { m_host.Diagnostic(line); };
  const Status moved =
      newPort == "FILE:" ? MoveQueuesAway(queues, note) : GiveQueuesBack(queues, newPort, note);
  // Each refused queue was noted as it was refused.
  if (!moved && moved.failure().code != kQueuesRefused) m_host.Diagnostic(moved.failure().reason);
  return moved.ok();
}

bool CVANTORNDlg::RestoreQueuePorts(const std::string& winPort) {
  if (m_nQueueCount != 0) {
    SetQueuePorts(winPort);
    m_nQueueCount = 0;
  }
  return true;
}
