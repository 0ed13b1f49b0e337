// The print system as a job reaches it: the queues of the job's port, moved aside for a scope
// (engine/moved_queues.h) by the face that keeps them and their journal.
#pragma once

#include <optional>
#include <string>

#include "engine/moved_queues.h"

class QueueMoves {
 public:
  explicit QueueMoves(MovedQueues& keeper) : keeper_(keeper) {}

  // The queues a download on the port portItem names holds for the returned holder's life.
  std::optional<ScopedQueueMove> Hold(const std::string& portItem) const {
    return HoldQueuesFor(keeper_, portItem);
  }

 private:
  MovedQueues& keeper_;
};
