// The print queue moves as the same steps on every spooler: which queues a port's move takes, the
// notes, the tries of a give-back and what it achieved. The requests themselves are the
// platform's (spooler_session.h).
#include "spooler/print_queues.h"

#include <algorithm>
#include <optional>
#include <thread>

#include "link/port_link.h"
#include "link/port_names.h"
#include "spooler/queue_match.h"
#include "spooler/spooler_session.h"
#include "util/printable_text.h"

namespace {

const std::string& NullDevice() {
  static const std::string device = PortDeviceUri("FILE:", {});
  return device;
}

// Connects session to the spooler and lists its local queues (when list is true); fails with
// kNoSpoolerAnswers when it does not answer. A library that cannot be used is a spooler that
// cannot be asked.
Result<void, SpoolerError> AskSpooler(const SpoolerLibraryResult& library,
                                      std::optional<SpoolerSession>& session, bool list,
                                      std::vector<LocalQueue>* queues = nullptr) {
  if (!library) {
    return Failure{SpoolerError::kNoSpoolerAnswers,
                   "no print spooler answers (" + library.failure().reason + ")"};
  }
  session.emplace(library.value());
  if (session->Connect()) {
    if (!list) return {};
    if (std::optional<std::vector<LocalQueue>> listed = session->ListLocalQueues()) {
      *queues = std::move(*listed);
      return {};
    }
  }
  std::string reason = session->NoAnswer();
  session.reset();
  return Failure{SpoolerError::kNoSpoolerAnswers, std::move(reason)};
}

// One try of a give-back of pending: what the spooler took back, and what it was right not to,
// goes to result; pending keeps the queues the spooler refused, or all when it did not answer, and
// the failure says why.
Result<void, SpoolerError> TryGiveBack(std::vector<MovedQueue>& pending, QueuesGivenBack& result,
                                       const SpoolerNote& note, const SpoolerLibraryResult& library,
                                       const GiveBackRule& rule) {
  std::optional<SpoolerSession> session;
  std::vector<LocalQueue> listed;
  if (Result<void, SpoolerError> asked = AskSpooler(library, session, true, &listed); !asked) {
    return asked;
  }
  const std::vector<MovedQueue> queues = std::move(pending);
  pending.clear();
  Result<void, SpoolerError> tried;
  for (const MovedQueue& queue : queues) {
    const auto now = std::find_if(listed.begin(), listed.end(),
                                  [&queue](const LocalQueue& q) { return q.name == queue.name; });
    const std::string name = PrintableText(queue.name);
    if (now == listed.end()) {
      note("print queues: " + name + " no longer exists, so it was not given back");
      result.leftAlone.push_back(name + " (it no longer exists)");
      continue;
    }
    // Anything but where the move left it, or its own device, is someone else's change.
    if (now->deviceUri != queue.deviceUri && (queue.held || now->deviceUri != NullDevice())) {
      const std::string device = PrintableText(now->deviceUri);
      note("print queues: " + name + " was changed meanwhile and prints to " + device +
           ", so it was left as it is");
      result.leftAlone.push_back(name + " (it prints to " + device + " now)");
      continue;
    }
    if (rule) {
      if (const std::string why = rule(queue, now->deviceUri); !why.empty()) {
        note("print queues: " + name + " was not given back (" + why + ")");
        result.refused.push_back(name + " (" + why + ")");
        continue;
      }
    }
    if (session->GiveBack(queue, now->deviceUri)) {
      note("print queues: " + name +
           (queue.held ? " takes jobs again"
                       : " prints to " + PrintableText(queue.deviceUri) + " again"));
      result.back.push_back(name);
    } else {
      const std::string refusal = session->Refusal();
      tried = Failure{SpoolerError::kQueuesRefused, "the spooler refused (" + refusal + ")"};
      note("print queues: the spooler did not give back " + name + " (" + refusal + ")");
      pending.push_back(queue);
    }
  }
  return tried;
}

}  // namespace

Result<std::vector<MovedQueue>, SpoolerError> FindQueuesOnPort(
    const std::string& winPort, const DeviceVariables& devices, size_t capacity,
    const SpoolerNote& note, const SpoolerLibraryResult& library) {
  const bool usb = PortKindOf(PortNameOf(winPort)) == PortKind::Usb;
  // The USB printer's queues are those of the printer the link opens; without one there are none.
  const std::optional<UsbPrinter> printer =
      usb ? FindUsbPrinter(UsbRootsOf(devices)) : std::nullopt;
  if (usb && !printer) return std::vector<MovedQueue>{};
  std::optional<SpoolerSession> session;
  std::vector<LocalQueue> listed;
  if (const Result<void, SpoolerError> asked = AskSpooler(library, session, true, &listed);
      !asked) {
    return Failure{SpoolerError::kNoSpoolerAnswers, "print queues: " + asked.failure().reason +
                                                        ", so no queue printing to " +
                                                        PortNameOf(winPort) + " was moved"};
  }
  std::vector<MovedQueue> found;
  for (const LocalQueue& queue : listed) {
    if (usb ? !QueuePrintsToUsbPrinter(queue.deviceUri, *printer)
            : !QueuePrintsToPort(queue.deviceUri, winPort, devices)) {
      continue;
    }
    if (found.size() == capacity) {
      note("print queues: only " + std::to_string(capacity) + " queues printing to " +
           PortNameOf(winPort) + " can be moved, so " + PrintableText(queue.name) + " stays on it");
      continue;
    }
    found.push_back({queue.name, queue.deviceUri, queue.stopped, usb});
  }
  return found;
}

Result<void, SpoolerError> MoveQueuesAway(std::span<const MovedQueue> queues,
                                          const SpoolerNote& note,
                                          const SpoolerLibraryResult& library) {
  if (queues.empty()) return {};
  std::optional<SpoolerSession> session;
  if (const Result<void, SpoolerError> asked = AskSpooler(library, session, false); !asked) {
    return Failure{
        SpoolerError::kNoSpoolerAnswers,
        "print queues: " + asked.failure().reason + ", so no queue was moved to " + NullDevice()};
  }
  // One refused queue does not keep the others from their port: each is tried.
  size_t refused = 0;
  for (const MovedQueue& queue : queues) {
    const std::string name = PrintableText(queue.name);
    if (session->MoveAway(queue)) {
      note("print queues: " + name +
           (queue.held ? " holds its jobs"
                       : " now prints to " + NullDevice() + " and holds its jobs"));
    } else {
      note("print queues: the spooler did not " +
           (queue.held ? "stop " + name : "move " + name + " to " + NullDevice()) + " (" +
           session->Refusal() + ")");
      ++refused;
    }
  }
  if (refused == 0) return {};
  return Failure{SpoolerError::kQueuesRefused, "print queues: the spooler refused " +
                                                   std::to_string(refused) + " of " +
                                                   std::to_string(queues.size()) + " queues"};
}

QueuesGivenBack GiveQueuesBack(std::span<const MovedQueue> queues, const SpoolerNote& note,
                               const GiveBackTries& tries, const SpoolerLibraryResult& library,
                               const GiveBackRule& rule) {
  QueuesGivenBack result;
  std::vector<MovedQueue> pending(queues.begin(), queues.end());
  for (int attempt = 1; !pending.empty(); ++attempt) {
    Result<void, SpoolerError> tried = TryGiveBack(pending, result, note, library, rule);
    if (pending.empty()) break;
    if (attempt >= tries.attempts) {
      result.lastTry = std::move(tried);
      result.stillAway = std::move(pending);
      break;
    }
    std::this_thread::sleep_for(tries.pause);
  }
  return result;
}
