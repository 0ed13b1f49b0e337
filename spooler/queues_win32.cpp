// The print queue moves on the Windows spooler: a queue's port is changed with SetPrinter at level
// 2 and its jobs held with a pause, each call answered once the spooler has applied it. Nothing is
// started beside the tool, and no queue name is ever part of a command line.
#include <cstddef>
#include <vector>

#include "spooler/queue_match.h"
#include "spooler/spooler_session.h"
#include "util/wide_text_win32.h"

struct SpoolerSession::State {
  DWORD error = ERROR_SUCCESS;  // of the call that failed last
};

namespace {

// Fills buffer through call(data, size, &needed), a spooler call that fails with
// ERROR_INSUFFICIENT_BUFFER and names the size it needs: asked first with no buffer, then with one
// of that size. A spooler that gained a queue in between needs more, and is asked again, a few
// times at most so that one that keeps growing cannot hold the job for good.
template <typename Call>
bool SizedThenFetched(std::vector<std::byte>& buffer, const Call& call) {
  buffer.clear();
  for (int tries = 0; tries < 4; ++tries) {
    DWORD needed = 0;
    if (call(buffer.empty() ? nullptr : reinterpret_cast<BYTE*>(buffer.data()),
             static_cast<DWORD>(buffer.size()), &needed)) {
      return true;
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= buffer.size()) return false;
    buffer.resize(needed);
  }
  return false;
}

// A queue opened for changes, closed through the table it came from.
class QueueHandle {
 public:
  QueueHandle(const WinspoolLibrary& spooler, std::string name) : spooler_(spooler) {
    PRINTER_DEFAULTSA access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!spooler_.OpenPrinterA(name.data(), &handle_, &access)) handle_ = nullptr;
  }
  ~QueueHandle() {
    if (handle_ != nullptr) spooler_.ClosePrinter(handle_);
  }
  QueueHandle(const QueueHandle&) = delete;
  QueueHandle& operator=(const QueueHandle&) = delete;

  bool opened() const { return handle_ != nullptr; }

  bool Control(DWORD command) { return spooler_.SetPrinterA(handle_, 0, nullptr, command); }

  // Everything else as the spooler has it: the queue's own settings go back unchanged.
  bool ChangePort(std::string port) {
    std::vector<std::byte> buffer;
    if (!SizedThenFetched(buffer, [this](BYTE* data, DWORD size, DWORD* needed) {
          return spooler_.GetPrinterA(handle_, 2, data, size, needed);
        })) {
      return false;
    }
    auto* info = reinterpret_cast<PRINTER_INFO_2A*>(buffer.data());
    info->pPortName = port.data();
    // A null descriptor leaves the queue's security as it is, not ours to rewrite.
    info->pSecurityDescriptor = nullptr;
    return spooler_.SetPrinterA(handle_, 2, reinterpret_cast<BYTE*>(info), 0);
  }

 private:
  const WinspoolLibrary& spooler_;
  HANDLE handle_ = nullptr;
};

}  // namespace

SpoolerSession::SpoolerSession(const SpoolerLibrary& library)
    : library_(library), state_(std::make_unique<State>()) {}

SpoolerSession::~SpoolerSession() = default;

// The spooler is asked call by call: there is no connection to make, and a spooler that does not
// run fails the first call.
bool SpoolerSession::Connect() {
  return true;
}

std::optional<std::vector<LocalQueue>> SpoolerSession::ListLocalQueues() {
  std::vector<std::byte> buffer;
  DWORD count = 0;
  if (!SizedThenFetched(buffer, [this, &count](BYTE* data, DWORD size, DWORD* needed) {
        return library_.EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, data, size, needed, &count);
      })) {
    state_->error = GetLastError();
    return std::nullopt;
  }
  const auto* printers = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
  std::vector<LocalQueue> queues;
  for (DWORD i = 0; i < count; ++i) {
    const PRINTER_INFO_2A& printer = printers[i];
    if (printer.pPrinterName == nullptr) continue;
    // A queue listed without a port prints to none.
    queues.push_back({printer.pPrinterName, printer.pPortName != nullptr ? printer.pPortName : "",
                      (printer.Status & PRINTER_STATUS_PAUSED) != 0});
  }
  return queues;
}

// A job printed to "FILE:" asks where to write it, and a new port restarts a printing job there:
// so the queue is paused first, and its jobs wait. A held queue keeps its port: paused, it lets go
// of the USB printer once its current job is done.
bool SpoolerSession::MoveAway(const MovedQueue& queue) {
  QueueHandle printer(library_, queue.name);
  const bool moved = printer.opened() && printer.Control(PRINTER_CONTROL_PAUSE) &&
                     (queue.held || printer.ChangePort(PortDeviceUri("FILE:", {})));
  if (!moved) state_->error = GetLastError();
  return moved;
}

// The port first, so the waiting jobs start on it, never on "FILE:".
bool SpoolerSession::GiveBack(const MovedQueue& queue, const std::string& device) {
  QueueHandle printer(library_, queue.name);
  const bool back = printer.opened() &&
                    (device == queue.deviceUri || printer.ChangePort(queue.deviceUri)) &&
                    (queue.wasStopped || printer.Control(PRINTER_CONTROL_RESUME));
  if (!back) state_->error = GetLastError();
  return back;
}

std::string SpoolerSession::NoAnswer() const {
  return "no print spooler answers (" + WindowsErrorText(state_->error) + ")";
}

std::string SpoolerSession::Refusal() const {
  return WindowsErrorText(state_->error);
}
