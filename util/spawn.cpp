/*
 * Hands out the text ReadOutputs has gathered, removing what it returns so that nothing is given
 * twice.
 */
#include "util/spawn.h"

#include <utility>

std::optional<std::string> SpawnedProcess::TakeLine(Stream stream) {
  std::string& read = stream == Stream::Out ? out_ : err_;
  const size_t end = read.find('\n');
  if (end != std::string::npos) {
    std::string line = read.substr(0, end + 1);
    read.erase(0, end + 1);
    return line;
  }
  // An unfinished line is held back until its pipe ends, since more may follow.
  if (!Ended(stream) || read.empty()) return std::nullopt;
  return std::exchange(read, {});
}

std::string SpawnedProcess::TakeAll(Stream stream) {
  return std::exchange(stream == Stream::Out ? out_ : err_, {});
}
