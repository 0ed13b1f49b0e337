// Feeds arbitrary text through the decoder of a lock file's owner line: what it takes is an owner
// whose line decodes to the same owner again, and whose name holds the text's program name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "util/run_lock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<RunOwner> owner = RunOwner::Decode(text);
  if (!owner) return 0;
  if (owner->pid <= 0 || owner->program.empty() || !text.starts_with(owner->program + " ")) {
    std::abort();
  }
  const std::string line = owner->Encode();
  const std::optional<RunOwner> again = RunOwner::Decode(line);
  if (!again || *again != *owner || again->Encode() != line) std::abort();
  if (!owner->Name().starts_with(owner->program + " process ")) std::abort();
  return 0;
}
