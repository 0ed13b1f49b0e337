// Feeds arbitrary text through the print queue journal's decoder: what it takes is a record whose
// journal text decodes to the same record again and encodes to the same text, and a start gives
// back none of its queues but one a move off the journal's port leaves, where that move left it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "link/port_link.h"
#include "link/port_names.h"
#include "spooler/queue_journal.h"
#include "spooler/queue_match.h"

namespace {

// The journal's port's own device, the queue's device as the journal gives it, and the one it
// sits on now: what a move off the port leaves, and nothing else, may be given back.
bool MatchesItsPort(std::string_view winPort, const MovedQueue& queue, std::string_view device) {
  const std::optional<PortKind> kind = PortKindOf(PortNameOf(winPort));
  if (kind == PortKind::Usb) {
    return queue.held && queue.deviceUri.starts_with("usb://") && device == queue.deviceUri;
  }
  if (kind != PortKind::Serial && kind != PortKind::Parallel) return false;
  const std::string own = PortDeviceUri(winPort, {});
  const std::string_view uri = queue.deviceUri;
  return !own.empty() && !queue.held && device == "file:/dev/null" && uri.starts_with(own) &&
         (uri.size() == own.size() || uri[own.size()] == '?');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<JournalRecord> record = DecodeJournal(text);
  if (!record) return 0;
  if (record->winPort.empty()) std::abort();
  for (const MovedQueue& queue : record->queues) {
    if (queue.name.empty() || queue.deviceUri.empty()) std::abort();
    // Where a move would have left it, where the journal says it came from, and where another
    // queue of the journal came from.
    for (const std::string_view device :
         {std::string_view("file:/dev/null"), std::string_view(queue.deviceUri),
          std::string_view(record->queues.front().deviceUri)}) {
      const bool given = WhyNotGivenBack(record->winPort, {}, queue, device).empty();
      if (given != MatchesItsPort(record->winPort, queue, device)) std::abort();
    }
  }
  const std::string encoded = EncodeJournal(*record);
  const std::optional<JournalRecord> again = DecodeJournal(encoded);
  if (!again || *again != *record || EncodeJournal(*again) != encoded) std::abort();
  // A journal cut anywhere short of its end is not a journal.
  if (DecodeJournal(std::string_view(encoded).substr(0, encoded.size() - 1))) std::abort();
  return 0;
}
