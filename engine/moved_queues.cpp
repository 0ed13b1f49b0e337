// The print queue moves: the spooler does the moving, the journal keeps them safe from a run that
// dies meanwhile, and what the spooler has to say goes to the host's Diagnostic.
#include "engine/moved_queues.h"

#include <thread>
#include <vector>

#include "link/port_names.h"
#include "spooler/print_queues.h"
#include "spooler/queue_journal.h"
#include "util/printable_text.h"
#include "util/run_lock.h"

void MovedQueues::Move(const std::string& winPort, std::chrono::milliseconds pause) {
  // Queues still moved would otherwise be forgotten and stay on "FILE:" for good.
  GiveBack();
  const std::string port = PortNameOf(winPort);
  const std::optional<PortKind> kind = PortKindOf(port);
  if (!kind || *kind == PortKind::Tcp) return;
  const SpoolerNote note = [this](const std::string& line) { host_.Diagnostic(line); };
  // Another run of ours using the port may have its queues away; they are its to give back. Nor
  // does anything move without the lock: the port's open then refuses the job for the same reason.
  if (const Result<void, LockError> held = HoldPortLock(port); !held) {
    note("print queues: " + PortNotLocked(port, held.failure()) +
         ", so no queue printing to it was moved");
    return;
  }
  const std::string stateDir = StateDirectory();
  // Queues a run that ended left away from this port come back first, and move with the rest.
  for (const std::string& line : GiveBackStrandedQueues(stateDir, link_.Devices(), winPort))
    note(line);
  Result<std::vector<MovedQueue>, SpoolerError> found =
      FindQueuesOnPort(winPort, link_.Devices(), kCapacity, note);
  // Without a spooler there is nothing to take the port from, so the job goes on.
  if (!found) {
    note(found.failure().reason);
    return;
  }
  if (found.value().empty()) return;
  // Nothing moves that a start after a crash could not give back.
  Result<QueueJournal, LockError> journal = QueueJournal::Begin(stateDir, winPort, found.value());
  if (!journal) {
    note("print queues: no journal can be kept (" + journal.failure().reason +
         "), so no queue printing to " + port + " was moved");
    return;
  }
  journal_.emplace(std::move(journal.value()));
  queues_ = std::move(found.value());
  const Result<void, SpoolerError> moved = MoveQueuesAway(queues_, note);
  // Each refused queue was noted as it was refused.
  if (!moved && moved.failure().code != SpoolerError::kQueuesRefused) {
    note(moved.failure().reason);
  }
  std::this_thread::sleep_for(pause);
}

void MovedQueues::GiveBack() {
  if (queues_.empty()) return;
  const SpoolerNote note = [this](const std::string& line) { host_.Diagnostic(line); };
  const QueuesGivenBack back = GiveQueuesBack(queues_, note);
  if (!back.complete()) {
    std::string names;
    for (const MovedQueue& queue : back.stillAway)
      names += (names.empty() ? "" : ", ") + PrintableText(queue.name);
    note("print queues: " + names + " did not come back (" + back.lastTry.failure().reason +
         "); the next start tries again");
  }
  if (journal_) {
    if (const Result<void, LockError> settled = journal_->Settle(back.stillAway); !settled) {
      note("print queues: " + settled.failure().reason);
    }
    journal_.reset();
  }
  queues_.clear();
}

ScopedQueueMove::ScopedQueueMove(MovedQueues& queues, const std::string& winPort,
                                 std::chrono::milliseconds pause)
    : queues_(queues) {
  queues_.Move(winPort, pause);
}

ScopedQueueMove::~ScopedQueueMove() {
  queues_.GiveBack();
}

std::optional<ScopedQueueMove> HoldQueuesFor(MovedQueues& queues, const std::string& portItem) {
  const std::optional<PortKind> kind = PortKindOf(portItem);
  if (!kind || *kind == PortKind::Tcp) return std::nullopt;
  return std::optional<ScopedQueueMove>(std::in_place, queues, portItem + ":");
}
