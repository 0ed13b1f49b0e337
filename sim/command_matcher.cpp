/*
 * Keeps a window of the latest bytes and, after each new one, tests whether a command equals the
 * window's end, so matching does not depend on how the calls split the stream.
 */
#include "sim/command_matcher.h"

#include <algorithm>
#include <utility>

namespace sim {

CommandMatcher::CommandMatcher(std::vector<Exchange> exchanges) : exchanges_(std::move(exchanges)) {
  for (const Exchange& e : exchanges_) longest_ = std::max(longest_, e.command.size());
  recent_.reserve(2 * longest_);
}

void CommandMatcher::Feed(const uint8_t* data, size_t size,
                          const std::function<void(const Exchange&)>& onMatch) {
  if (longest_ == 0) return;
  for (size_t i = 0; i < size; ++i) {
    // Trimming only when twice the longest command has piled up keeps the cost per byte flat.
    if (recent_.size() == 2 * longest_) recent_.erase(recent_.begin(), recent_.end() - longest_);
    recent_.push_back(data[i]);
    const Exchange* best = nullptr;
    for (const Exchange& e : exchanges_) {
      const size_t n = e.command.size();
      // An empty command would equal the end of any window, so it is passed over.
      if (n == 0 || n > recent_.size()) continue;
      if (best != nullptr && n <= best->command.size()) continue;
      if (std::equal(e.command.begin(), e.command.end(), recent_.end() - static_cast<long>(n))) {
        best = &e;
      }
    }
    if (best != nullptr) {
      // best points into exchanges_, not recent_, so it stays valid after the clear.
      recent_.clear();
      onMatch(*best);
    }
  }
}

}  // namespace sim
