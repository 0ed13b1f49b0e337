// The dialog's print queue moves on CUPS. Every change is one IPP request to the spooler, answered
// after the spooler has applied it: nothing is started beside the tool, and no queue name is ever
// part of a command line.
#include <cups/cups.h>

#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "spooler/queue_match.h"
#include "ui/dialog.h"

namespace {

struct HttpCloser {
  void operator()(http_t* http) const { httpClose(http); }
};
using SpoolerConnection = std::unique_ptr<http_t, HttpCloser>;

// The spooler libcups is pointed at (CUPS_SERVER, client.conf, else the local socket).
SpoolerConnection ConnectSpooler() {
  return SpoolerConnection(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC,
                                        cupsEncryption(), 1, 5000, nullptr));
}

std::string SpoolerName() {
  return cupsServer();
}

// "COM1" of the dialog's "COM1:", as a technician names the port.
std::string PortName(const std::string& winPort) {
  return winPort.ends_with(':') ? winPort.substr(0, winPort.size() - 1) : winPort;
}

std::string NoSpoolerAnswers() {
  return "print queues: no print spooler answers at " + SpoolerName() + " (" +
         cupsLastErrorString() + ")";
}

struct LocalQueue {
  std::string name;
  std::string deviceUri;
  bool stopped = false;
};

// The local queues in the spooler's order, or nullopt when it did not answer.
std::optional<std::vector<LocalQueue>> ListLocalQueues(http_t* http) {
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(http, &dests);
  if (count == 0 && cupsLastError() > IPP_STATUS_OK_CONFLICTING &&
      cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) {
    return std::nullopt;
  }
  std::vector<LocalQueue> queues;
  for (int i = 0; i < count; ++i) {
    const cups_dest_t& dest = dests[i];
    // An instance is the user's option set for a queue listed already.
    if (dest.instance != nullptr) continue;
    const char* type = cupsGetOption("printer-type", dest.num_options, dest.options);
    if (type != nullptr && (std::strtoul(type, nullptr, 10) & CUPS_PRINTER_REMOTE) != 0) continue;
    const char* uri = cupsGetOption("device-uri", dest.num_options, dest.options);
    const char* state = cupsGetOption("printer-state", dest.num_options, dest.options);
    queues.push_back({dest.name, uri != nullptr ? uri : "",
                      state != nullptr && std::strtol(state, nullptr, 10) == IPP_PSTATE_STOPPED});
  }
  cupsFreeDests(count, dests);
  return queues;
}

// One printer operation on queue name; deviceUri, when given, becomes its device.
bool QueueRequest(http_t* http, ipp_op_t operation, const std::string& name,
                  const std::string* deviceUri = nullptr) {
  char printerUri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, printerUri, sizeof printerUri, "ipp", nullptr, "localhost",
                   0, "/printers/%s", name.c_str());
  ipp_t* request = ippNewRequest(operation);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  if (deviceUri != nullptr) {
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, deviceUri->c_str());
  }
  ippDelete(cupsDoRequest(http, request, "/admin/"));
  return cupsLastError() <= IPP_STATUS_OK_CONFLICTING;
}

// A job sent to file:/dev/null is thrown away, and a new device restarts a printing job there: so
// the queue is stopped first. Its jobs wait, and the one printing goes back to waiting whole, its
// backend ended, which frees the port.
bool MoveAway(http_t* http, const std::string& name) {
  static const std::string kNullDevice = PortDeviceUri("FILE:");
  return QueueRequest(http, IPP_OP_PAUSE_PRINTER, name) &&
         QueueRequest(http, IPP_OP_CUPS_ADD_MODIFY_PRINTER, name, &kNullDevice);
}

// The device first, so the waiting jobs start on it, never on file:/dev/null.
bool GiveBack(http_t* http, const std::string& name, const std::string& deviceUri,
              bool wasStopped) {
  return QueueRequest(http, IPP_OP_CUPS_ADD_MODIFY_PRINTER, name, &deviceUri) &&
         (wasStopped || QueueRequest(http, IPP_OP_RESUME_PRINTER, name));
}

}  // namespace

bool CVANTORNDlg::MoveQueuesToFile(const std::string& winPort, std::chrono::milliseconds pause) {
  // Queues still moved would otherwise be forgotten and stay on "FILE:" for good.
  RestoreQueuePorts(winPort);
  const SpoolerConnection http = ConnectSpooler();
  const std::optional<std::vector<LocalQueue>> queues =
      http ? ListLocalQueues(http.get()) : std::nullopt;
  if (!queues) {
    m_host.Diagnostic(NoSpoolerAnswers() + ", so no queue printing to " + PortName(winPort) +
                      " was moved");
    return true;
  }
  for (const LocalQueue& queue : *queues) {
    if (!QueuePrintsToPort(queue.deviceUri, winPort)) continue;
    if (m_nQueueCount == m_strQueueNames.size()) {
      m_host.Diagnostic("print queues: only " + std::to_string(m_strQueueNames.size()) +
                        " queues printing to " + PortName(winPort) + " can be moved, so " +
                        queue.name + " stays on it");
      continue;
    }
    m_strQueueNames[m_nQueueCount] = queue.name;
    m_strQueueUris[m_nQueueCount] = queue.deviceUri;
    m_bQueueWasStopped[m_nQueueCount] = queue.stopped;
    ++m_nQueueCount;
  }
  if (m_nQueueCount == 0) return true;
  SetQueuePorts("FILE:");
  std::this_thread::sleep_for(pause);
  return true;
}

bool CVANTORNDlg::SetQueuePorts(const std::string& newPort) {
  if (m_nQueueCount == 0) return true;
  const SpoolerConnection http = ConnectSpooler();
  if (!http) {
    m_host.Diagnostic(NoSpoolerAnswers() +
                      (newPort == "FILE:"
                           ? ", so no queue was moved to " + PortDeviceUri(newPort)
                           : ", so no queue was given back to " + PortName(newPort)));
    return false;
  }
  // One refused queue does not keep the others from their port: each is tried.
  bool all = true;
  const bool away = newPort == "FILE:";
  for (uint32_t i = 0; i < m_nQueueCount; ++i) {
    const std::string& name = m_strQueueNames[i];
    const std::string target = away ? PortDeviceUri(newPort) : m_strQueueUris[i];
    if (away ? MoveAway(http.get(), name)
             : GiveBack(http.get(), name, m_strQueueUris[i], m_bQueueWasStopped[i])) {
      m_host.Diagnostic("print queues: " + name +
                        (away ? " now prints to " + target + " and holds its jobs"
                              : " prints to " + target + " again"));
    } else {
      m_host.Diagnostic("print queues: the spooler did not move " + name + " to " + target + " (" +
                        cupsLastErrorString() + ")");
      all = false;
    }
  }
  return all;
}

bool CVANTORNDlg::RestoreQueuePorts(const std::string& winPort) {
  if (m_nQueueCount != 0) {
    SetQueuePorts(winPort);
    m_nQueueCount = 0;
  }
  return true;
}
