// Finds a printer profile's commands in the bytes it receives outside download frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "sim/printer_sim.h"

namespace sim {

class CommandMatcher {
 public:
  explicit CommandMatcher(std::vector<Exchange> exchanges);

  // Calls onMatch for each command these bytes complete; a command may be split across calls.
  // The bytes of a match are used up, so one command never answers twice. When two commands end
  // on the same byte (one is the other's tail), the longer one is meant.
  void Feed(const uint8_t* data, size_t size, const std::function<void(const Exchange&)>& onMatch);

  // Forgets a partly received command, e.g. when a new connection begins.
  void Reset() { recent_.clear(); }

 private:
  std::vector<Exchange> exchanges_;
  size_t longest_ = 0;
  std::vector<uint8_t> recent_;  // the latest bytes, enough to hold the longest command
};

}  // namespace sim
