// Feeds arbitrary text through the decoder of a lock file's owner line: what it takes is an owner
// whose line decodes to the same owner again, and whose name holds the text's program name as
// printable text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "util/printable_text.h"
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
  // The name reaches a terminal: the program's name in it is printable text, whatever it holds.
  const std::string name = owner->Name();
  if (name != PrintableText(owner->program) + " process " + std::to_string(owner->pid))
    std::abort();
  for (const char c : name) {
    if (c < 0x20 || c > 0x7e) std::abort();
  }
  return 0;
}
