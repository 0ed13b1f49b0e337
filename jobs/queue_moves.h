// The print system as a job reaches it: the queues of the job's port, moved aside for a scope
// (ui/scoped_queue_move.h) by the dialog that keeps them and their journal.
#pragma once

#include <optional>
#include <string>

#include "ui/dialog.h"
#include "ui/scoped_queue_move.h"

class QueueMoves {
 public:
  explicit QueueMoves(CVANTORNDlg& keeper) : keeper_(keeper) {}

  // The queues a download on the port portItem names holds for the returned holder's life.
  std::optional<ScopedQueueMove> Hold(const std::string& portItem) const {
    return HoldQueuesFor(keeper_, portItem);
  }

 private:
  CVANTORNDlg& keeper_;
};
