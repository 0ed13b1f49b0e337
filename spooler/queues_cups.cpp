// The print queue moves on CUPS. Every change is one IPP request to the spooler, answered after
// the spooler has applied it: nothing is started beside the tool, and no queue name is ever part
// of a command line.
#include <cstdlib>

#include "spooler/queue_match.h"
#include "spooler/spooler_session.h"

struct SpoolerSession::State {
  http_t* http = nullptr;
};

namespace {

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

}  // namespace

SpoolerSession::SpoolerSession(const SpoolerLibrary& library)
    : library_(library), state_(std::make_unique<State>()) {}

SpoolerSession::~SpoolerSession() {
  if (state_->http != nullptr) library_.httpClose(state_->http);
}

// To the spooler libcups is pointed at (CUPS_SERVER, client.conf, else the local socket).
bool SpoolerSession::Connect() {
  const CupsLibrary& cups = library_;
  state_->http = cups.httpConnect2(cups.cupsServer(), cups.ippPort(), nullptr, AF_UNSPEC,
                                   cups.cupsEncryption(), 1, 5000, nullptr);
  return state_->http != nullptr;
}

std::optional<std::vector<LocalQueue>> SpoolerSession::ListLocalQueues() {
  const CupsLibrary& cups = library_;
  cups_dest_t* dests = nullptr;
  const int count = cups.cupsGetDests2(state_->http, &dests);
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

// A job sent to file:/dev/null is thrown away, and a new device restarts a printing job there: so
// the queue is stopped first. Its jobs wait, and the one printing goes back to waiting whole, its
// backend ended, which frees the port. A held queue keeps its device: stopped, its backend lets go
// of the USB printer.
bool SpoolerSession::MoveAway(const MovedQueue& queue) {
  const std::string parking = PortDeviceUri("FILE:", {});
  return QueueRequest(library_, state_->http, IPP_OP_PAUSE_PRINTER, queue.name) &&
         (queue.held || QueueRequest(library_, state_->http, IPP_OP_CUPS_ADD_MODIFY_PRINTER,
                                     queue.name, &parking));
}

// The device first, so the waiting jobs start on it, never on file:/dev/null.
bool SpoolerSession::GiveBack(const MovedQueue& queue, const std::string& device) {
  return (device == queue.deviceUri ||
          QueueRequest(library_, state_->http, IPP_OP_CUPS_ADD_MODIFY_PRINTER, queue.name,
                       &queue.deviceUri)) &&
         (queue.wasStopped ||
          QueueRequest(library_, state_->http, IPP_OP_RESUME_PRINTER, queue.name));
}

std::string SpoolerSession::NoAnswer() const {
  return "no print spooler answers at " + std::string(library_.cupsServer()) + " (" +
         library_.cupsLastErrorString() + ")";
}

std::string SpoolerSession::Refusal() const {
  return library_.cupsLastErrorString();
}
