// The print queue moves on CUPS. Every change is one IPP request to the spooler, answered after
// the spooler has applied it: nothing is started beside the tool, and no queue name is ever part
// of a command line.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

#include "link/port_link.h"
#include "link/port_names.h"
#include "spooler/print_queues.h"
#include "spooler/queue_match.h"
#include "util/printable_text.h"

namespace {

// An open connection, closed through the library it came from.
class SpoolerConnection {
 public:
  explicit SpoolerConnection(const CupsLibrary& cups) : cups_(cups) {}
  ~SpoolerConnection() {
    if (http_ != nullptr) cups_.httpClose(http_);
  }
  SpoolerConnection(const SpoolerConnection&) = delete;
  SpoolerConnection& operator=(const SpoolerConnection&) = delete;

  // To the spooler libcups is pointed at (CUPS_SERVER, client.conf, else the local socket).
  bool Connect() {
    http_ = cups_.httpConnect2(cups_.cupsServer(), cups_.ippPort(), nullptr, AF_UNSPEC,
                               cups_.cupsEncryption(), 1, 5000, nullptr);
    return http_ != nullptr;
  }
  http_t* get() const { return http_; }

 private:
  const CupsLibrary& cups_;
  http_t* http_ = nullptr;
};

// Why a spooler cannot be asked; a library that cannot be used is a spooler that cannot be asked.
std::string NoSpoolerAnswers(const CupsLibraryResult& cups) {
  if (!cups) return "no print spooler answers (" + cups.failure().reason + ")";
  return "no print spooler answers at " + std::string(cups.value().cupsServer()) + " (" +
         cups.value().cupsLastErrorString() + ")";
}

struct LocalQueue {
  std::string name;
  std::string deviceUri;
  bool stopped = false;
};

// The local queues in the spooler's order, or nullopt when it did not answer.
std::optional<std::vector<LocalQueue>> ListLocalQueues(const CupsLibrary& cups, http_t* http) {
  cups_dest_t* dests = nullptr;
  const int count = cups.cupsGetDests2(http, &dests);
  if (count == 0 && cups.cupsLastError() > IPP_STATUS_OK_CONFLICTING &&
      cups.cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) {
    return std::nullopt;
  }
  std::vector<LocalQueue> queues;
  for (int i = 0; i < count; ++i) {
    const cups_dest_t& dest = dests[i];
    // An instance is the user's option set for a queue listed already.
    if (dest.instance != nullptr) continue;
    const char* type = cups.cupsGetOption("printer-type", dest.num_options, dest.options);
    if (type != nullptr && (std::strtoul(type, nullptr, 10) & CUPS_PRINTER_REMOTE) != 0) continue;
    const char* uri = cups.cupsGetOption("device-uri", dest.num_options, dest.options);
    const char* state = cups.cupsGetOption("printer-state", dest.num_options, dest.options);
    queues.push_back({dest.name, uri != nullptr ? uri : "",
                      state != nullptr && std::strtol(state, nullptr, 10) == IPP_PSTATE_STOPPED});
  }
  cups.cupsFreeDests(count, dests);
  return queues;
}

// One printer operation on queue name; deviceUri, when given, becomes its device.
bool QueueRequest(const CupsLibrary& cups, http_t* http, ipp_op_t operation,
                  const std::string& name, const std::string* deviceUri = nullptr) {
  char printerUri[HTTP_MAX_URI];
  cups.httpAssembleURIf(HTTP_URI_CODING_ALL, printerUri, sizeof printerUri, "ipp", nullptr,
                        "localhost", 0, "/printers/%s", name.c_str());
  ipp_t* request = cups.ippNewRequest(operation);
  cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri);
  cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                    cups.cupsUser());
  if (deviceUri != nullptr) {
    cups.ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr,
                      deviceUri->c_str());
  }
  cups.ippDelete(cups.cupsDoRequest(http, request, "/admin/"));
  return cups.cupsLastError() <= IPP_STATUS_OK_CONFLICTING;
}

const std::string& NullDevice() {
  static const std::string device = PortDeviceUri("FILE:");
  return device;
}

// Connects http to the spooler and lists its local queues (when list is true); fails with
// kNoSpoolerAnswers when it does not answer.
Result<void, SpoolerError> AskSpooler(const CupsLibraryResult& library,
                                      std::optional<SpoolerConnection>& http, bool list,
                                      std::vector<LocalQueue>* queues = nullptr) {
  if (library) {
    http.emplace(library.value());
    if (!http->Connect()) {
      http.reset();
    } else if (list) {
      std::optional<std::vector<LocalQueue>> listed = ListLocalQueues(library.value(), http->get());
      if (listed) *queues = std::move(*listed);
      if (!listed) http.reset();
    }
  }
  if (!http) return Failure{SpoolerError::kNoSpoolerAnswers, NoSpoolerAnswers(library)};
  return {};
}

// A job sent to file:/dev/null is thrown away, and a new device restarts a printing job there: so
// the queue is stopped first. Its jobs wait, and the one printing goes back to waiting whole, its
// backend ended, which frees the port. A held queue keeps its device: stopped, its backend lets go
// of the USB printer.
bool MoveAway(const CupsLibrary& cups, http_t* http, const MovedQueue& queue) {
  return QueueRequest(cups, http, IPP_OP_PAUSE_PRINTER, queue.name) &&
         (queue.held ||
          QueueRequest(cups, http, IPP_OP_CUPS_ADD_MODIFY_PRINTER, queue.name, &NullDevice()));
}

// The device first, so the waiting jobs start on it, never on file:/dev/null.
bool GiveBack(const CupsLibrary& cups, http_t* http, const MovedQueue& queue,
              const std::string& device) {
  return (device == queue.deviceUri ||
          QueueRequest(cups, http, IPP_OP_CUPS_ADD_MODIFY_PRINTER, queue.name, &queue.deviceUri)) &&
         (queue.wasStopped || QueueRequest(cups, http, IPP_OP_RESUME_PRINTER, queue.name));
}

// One try of a give-back of pending: what the spooler took back, and what it was right not to,
// goes to result; pending keeps the queues the spooler refused, or all when it did not answer, and
// the failure says why.
Result<void, SpoolerError> TryGiveBack(std::vector<MovedQueue>& pending, QueuesGivenBack& result,
                                       const SpoolerNote& note, const CupsLibraryResult& library,
                                       const GiveBackRule& rule) {
  std::optional<SpoolerConnection> http;
  std::vector<LocalQueue> listed;
  if (Result<void, SpoolerError> asked = AskSpooler(library, http, true, &listed); !asked) {
    return asked;
  }
  const CupsLibrary& cups = library.value();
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
    if (GiveBack(cups, http->get(), queue, now->deviceUri)) {
      note("print queues: " + name +
           (queue.held ? " takes jobs again"
                       : " prints to " + PrintableText(queue.deviceUri) + " again"));
      result.back.push_back(name);
    } else {
      tried = Failure{SpoolerError::kQueuesRefused,
                      std::string("the spooler refused (") + cups.cupsLastErrorString() + ")"};
      note("print queues: the spooler did not give back " + name + " (" +
           cups.cupsLastErrorString() + ")");
      pending.push_back(queue);
    }
  }
  return tried;
}

}  // namespace

Result<std::vector<MovedQueue>, SpoolerError> FindQueuesOnPort(const std::string& winPort,
                                                               size_t capacity,
                                                               const SpoolerNote& note,
                                                               const CupsLibraryResult& library) {
  const bool usb = PortKindOf(PortNameOf(winPort)) == PortKind::Usb;
  // The USB printer's queues are those of the printer the link opens; without one there are none.
  const std::optional<UsbPrinter> printer = usb ? FindUsbPrinter() : std::nullopt;
  if (usb && !printer) return std::vector<MovedQueue>{};
  std::optional<SpoolerConnection> http;
  std::vector<LocalQueue> listed;
  if (const Result<void, SpoolerError> asked = AskSpooler(library, http, true, &listed); !asked) {
    return Failure{SpoolerError::kNoSpoolerAnswers, "print queues: " + asked.failure().reason +
                                                        ", so no queue printing to " +
                                                        PortNameOf(winPort) + " was moved"};
  }
  std::vector<MovedQueue> found;
  for (const LocalQueue& queue : listed) {
    if (usb ? !QueuePrintsToUsbPrinter(queue.deviceUri, *printer)
            : !QueuePrintsToPort(queue.deviceUri, winPort)) {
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
                                          const CupsLibraryResult& library) {
  if (queues.empty()) return {};
  std::optional<SpoolerConnection> http;
  if (const Result<void, SpoolerError> asked = AskSpooler(library, http, false); !asked) {
    return Failure{
        SpoolerError::kNoSpoolerAnswers,
        "print queues: " + asked.failure().reason + ", so no queue was moved to " + NullDevice()};
  }
  const CupsLibrary& cups = library.value();
  // One refused queue does not keep the others from their port: each is tried.
  size_t refused = 0;
  for (const MovedQueue& queue : queues) {
    const std::string name = PrintableText(queue.name);
    if (MoveAway(cups, http->get(), queue)) {
      note("print queues: " + name +
           (queue.held ? " holds its jobs"
                       : " now prints to " + NullDevice() + " and holds its jobs"));
    } else {
      note("print queues: the spooler did not " +
           (queue.held ? "stop " + name : "move " + name + " to " + NullDevice()) + " (" +
           cups.cupsLastErrorString() + ")");
      ++refused;
    }
  }
  if (refused == 0) return {};
  return Failure{SpoolerError::kQueuesRefused, "print queues: the spooler refused " +
                                                   std::to_string(refused) + " of " +
                                                   std::to_string(queues.size()) + " queues"};
}

QueuesGivenBack GiveQueuesBack(std::span<const MovedQueue> queues, const SpoolerNote& note,
                               const GiveBackTries& tries, const CupsLibraryResult& library,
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
