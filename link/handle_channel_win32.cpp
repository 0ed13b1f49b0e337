#include "link/handle_channel_win32.h"

#include <algorithm>
#include <thread>

#include "util/wide_text_win32.h"

namespace {

// How often a read looks again at a device that has nothing yet: a serial line's read time-outs
// make every read return at once, so the wait for the first byte is the link's own.
constexpr std::chrono::milliseconds kNothingYetLook{2};

bool IsGoneError(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:  // a USB printer unplugged under a transfer
    case ERROR_INVALID_HANDLE:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_DEVICE_REMOVED:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_GEN_FAILURE:
    case ERROR_OPERATION_ABORTED:  // not by us: the driver ended it as its device went
      return true;
    default:
      return false;
  }
}

IoStatus StatusOf(DWORD error) {
  return IsGoneError(error) ? IoStatus::Gone : IoStatus::Failed;
}

DWORD MillisecondsUntil(Deadline deadline) {
  // Rounded up: a wait of less than a millisecond truncated to 0 would return at once.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - LinkClock::now());
  return static_cast<DWORD>(std::clamp<int64_t>(left.count(), 0, INFINITE - 1));
}

// One overlapped transfer with a completion event of its own, waited for until the deadline and
// cancelled there. start issues the read or write on the record.
template <typename Start>
IoResult Transfer(HANDLE handle, DWORD n, Deadline deadline, bool whole, Start start) {
  OVERLAPPED record{};
  record.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (record.hEvent == nullptr) return {0, IoStatus::Failed};
  DWORD error = start(&record) ? ERROR_SUCCESS : GetLastError();
  DWORD count = 0;
  bool cancelled = false;
  if (error == ERROR_SUCCESS || error == ERROR_IO_PENDING) {
    if (error == ERROR_IO_PENDING &&
        WaitForSingleObject(record.hEvent, MillisecondsUntil(deadline)) == WAIT_TIMEOUT) {
      cancelled = CancelIo(handle) != 0;
    }
    // Waits for the end after a cancel too: the system writes to the record until then.
    error = GetOverlappedResult(handle, &record, &count, TRUE) ? ERROR_SUCCESS : GetLastError();
  }
  CloseHandle(record.hEvent);
  if (error == ERROR_SUCCESS) {
    // A write the device's own time-outs ended (a serial line's, a parallel port's) comes back
    // short but without an error.
    return {count, whole && count < n ? IoStatus::TimedOut : IoStatus::Done};
  }
  if (cancelled && error == ERROR_OPERATION_ABORTED) return {count, IoStatus::TimedOut};
  return {count, StatusOf(error)};
}

DWORD TransferLength(size_t n) {
  return static_cast<DWORD>(std::min<size_t>(n, MAXDWORD));
}

}  // namespace

HandleChannel::~HandleChannel() {
  CloseHandle(handle_);
}

IoResult HandleChannel::Write(const uint8_t* data, size_t n, Deadline deadline) {
  const DWORD length = TransferLength(n);
  return Transfer(handle_, length, deadline, true, [&](OVERLAPPED* record) {
    return WriteFile(handle_, data, length, nullptr, record);
  });
}

IoResult HandleChannel::Read(uint8_t* buffer, size_t capacity, Deadline deadline) {
  const DWORD length = TransferLength(capacity);
  for (;;) {
    bool waiting = true;
    if (kind_ == Kind::Comm) {
      DWORD errors = 0;
      COMSTAT queue{};
      if (!ClearCommError(handle_, &errors, &queue)) return {0, StatusOf(GetLastError())};
      waiting = queue.cbInQue > 0;
    }
    if (waiting) {
      const IoResult r = Transfer(handle_, length, deadline, false, [&](OVERLAPPED* record) {
        return ReadFile(handle_, buffer, length, nullptr, record);
      });
      if (r.count > 0 || r.status != IoStatus::Done) return r;
    }
    if (LinkClock::now() >= deadline) return {0, IoStatus::TimedOut};
    std::this_thread::sleep_for(kNothingYetLook);
  }
}

void HandleChannel::Purge() {
  if (kind_ == Kind::Comm) {
    PurgeComm(handle_, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
  }
}

HANDLE OpenDeviceExclusive(const std::string& device, PortOpenFailure& why) {
  const HANDLE handle =
      CreateFileW(WideText(device).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
  if (handle == INVALID_HANDLE_VALUE) why = DescribeOpenError(device, GetLastError());
  return handle;
}

PortOpenFailure DescribeOpenError(const std::string& device, DWORD error) {
  PortOpenFailure why{device, WindowsErrorText(error), ""};
  switch (error) {
    case ERROR_ACCESS_DENIED:  // what a device opened without sharing gives the next program
    case ERROR_SHARING_VIOLATION:
      why = DeviceHeldElsewhere(device);
      break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      why = DeviceNotThere(device);
      break;
    default:
      break;
  }
  return why;
}
