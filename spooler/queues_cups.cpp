// The print queue moves on CUPS. Every change is one IPP request to the spooler, answered after
// the spooler has applied it: nothing is started beside the tool, and no queue name is ever part
// of a command line.
#include <cstdlib>
#include <memory>
#include <optional>

#include "spooler/print_queues.h"
#include "spooler/queue_match.h"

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

// "COM1" of the port list entry "COM1:", as a technician names the port.
std::string PortName(const std::string& winPort) {
  return winPort.ends_with(':') ? winPort.substr(0, winPort.size() - 1) : winPort;
}

// A library that cannot be used is a spooler that cannot be asked.
std::string NoSpoolerAnswers(const Result<CupsLibrary>& cups) {
  if (!cups) return "print queues: no print spooler answers (" + cups.failure().reason + ")";
  return "print queues: no print spooler answers at " + std::string(cups.value().cupsServer()) +
         " (" + cups.value().cupsLastErrorString() + ")";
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

// A job sent to file:/dev/null is thrown away, and a new device restarts a printing job there: so
// the queue is stopped first. Its jobs wait, and the one printing goes back to waiting whole, its
// backend ended, which frees the port.
bool MoveAway(const CupsLibrary& cups, http_t* http, const MovedQueue& queue) {
  static const std::string kNullDevice = PortDeviceUri("FILE:");
  return QueueRequest(cups, http, IPP_OP_PAUSE_PRINTER, queue.name) &&
         QueueRequest(cups, http, IPP_OP_CUPS_ADD_MODIFY_PRINTER, queue.name, &kNullDevice);
}

// The device first, so the waiting jobs start on it, never on file:/dev/null.
bool GiveBack(const CupsLibrary& cups, http_t* http, const MovedQueue& queue) {
  return QueueRequest(cups, http, IPP_OP_CUPS_ADD_MODIFY_PRINTER, queue.name, &queue.deviceUri) &&
         (queue.wasStopped || QueueRequest(cups, http, IPP_OP_RESUME_PRINTER, queue.name));
}

// What MoveQueuesAway and GiveQueuesBack share. One refused queue does not keep the others from
// their port: each is tried.
Status ChangeQueues(std::span<const MovedQueue> queues, bool away, const std::string& notDone,
                    const SpoolerNote& note, const Result<CupsLibrary>& library) {
  if (queues.empty()) return {};
  std::optional<SpoolerConnection> http;
  if (library) {
    http.emplace(library.value());
    if (!http->Connect()) http.reset();
  }
  if (!http) return Failure{kNoSpoolerAnswers, NoSpoolerAnswers(library) + notDone};
  const CupsLibrary& cups = library.value();
  size_t refused = 0;
  for (const MovedQueue& queue : queues) {
    const std::string target = away ? PortDeviceUri("FILE:") : queue.deviceUri;
    if (away ? MoveAway(cups, http->get(), queue) : GiveBack(cups, http->get(), queue)) {
      note("print queues: " + queue.name +
           (away ? " now prints to " + target + " and holds its jobs"
                 : " prints to " + target + " again"));
    } else {
      note("print queues: the spooler did not move " + queue.name + " to " + target + " (" +
           cups.cupsLastErrorString() + ")");
      ++refused;
    }
  }
  if (refused == 0) return {};
  return Failure{kQueuesRefused, "print queues: the spooler refused " + std::to_string(refused) +
                                     " of " + std::to_string(queues.size()) + " queues"};
}

}  // namespace

Result<std::vector<MovedQueue>> FindQueuesOnPort(const std::string& winPort, size_t capacity,
                                                 const SpoolerNote& note,
                                                 const Result<CupsLibrary>& library) {
  std::optional<SpoolerConnection> http;
  std::optional<std::vector<LocalQueue>> queues;
  if (library) {
    http.emplace(library.value());
    if (http->Connect()) queues = ListLocalQueues(library.value(), http->get());
  }
  if (!queues) {
    return Failure{kNoSpoolerAnswers, NoSpoolerAnswers(library) + ", so no queue printing to " +
                                          PortName(winPort) + " was moved"};
  }
  std::vector<MovedQueue> found;
  for (const LocalQueue& queue : *queues) {
    if (!QueuePrintsToPort(queue.deviceUri, winPort)) continue;
    if (found.size() == capacity) {
      note("print queues: only " + std::to_string(capacity) + " queues printing to " +
           PortName(winPort) + " can be moved, so " + queue.name + " stays on it");
      continue;
    }
    found.push_back({queue.name, queue.deviceUri, queue.stopped});
  }
  return found;
}

Status MoveQueuesAway(std::span<const MovedQueue> queues, const SpoolerNote& note,
                      const Result<CupsLibrary>& cups) {
  return ChangeQueues(queues, true, ", so no queue was moved to " + PortDeviceUri("FILE:"), note,
                      cups);
}

Status GiveQueuesBack(std::span<const MovedQueue> queues, const std::string& winPort,
                      const SpoolerNote& note, const Result<CupsLibrary>& cups) {
  return ChangeQueues(queues, false, ", so no queue was given back to " + PortName(winPort), note,
                      cups);
}
