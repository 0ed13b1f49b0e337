// Feeds arbitrary text through the print queue journal's decoder: what it takes is a record whose
// journal text decodes to the same record again and encodes to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "spooler/queue_journal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<JournalRecord> record = DecodeJournal(text);
  if (!record) return 0;
  if (record->winPort.empty()) std::abort();
  for (const MovedQueue& queue : record->queues) {
    if (queue.name.empty() || queue.deviceUri.empty()) std::abort();
  }
  const std::string encoded = EncodeJournal(*record);
  const std::optional<JournalRecord> again = DecodeJournal(encoded);
  if (!again || *again != *record || EncodeJournal(*again) != encoded) std::abort();
  // A journal cut anywhere short of its end is not a journal.
  if (DecodeJournal(std::string_view(encoded).substr(0, encoded.size() - 1))) std::abort();
  return 0;
}
