// The Windows side of the device ports: a file handle opened for overlapped I/O, each transfer
// waited for until its deadline. Serial, parallel and USB printer devices all go through it; each
// backend only opens its handle (and a serial one programs its line).
#pragma once

#include "util/win32.h"

#include <string>

#include "link/channel.h"

class HandleChannel : public Channel {
 public:
  // Comm: a communication device, whose driver queues can be looked into and purged.
  enum class Kind { Comm, Plain };
  // Takes ownership of handle, which must be open for overlapped I/O.
  HandleChannel(HANDLE handle, Kind kind) : handle_(handle), kind_(kind) {}
  ~HandleChannel() override;
  HandleChannel(const HandleChannel&) = delete;
  HandleChannel& operator=(const HandleChannel&) = delete;

  IoResult Write(const uint8_t* data, size_t n, Deadline deadline) override;
  IoResult Read(uint8_t* buffer, size_t capacity, Deadline deadline) override;
  void Purge() override;

 private:
  HANDLE handle_;
  Kind kind_;
};

// Opens a device for reading and writing with overlapped I/O and no sharing, so that two programs
// never talk to one printer at once. Returns the handle, or INVALID_HANDLE_VALUE with `why` filled
// in.
HANDLE OpenDeviceExclusive(const std::string& device, PortOpenFailure& why);

// The technician's account of a system error from opening `device`, in the words the POSIX link
// gives for the same case.
PortOpenFailure DescribeOpenError(const std::string& device, DWORD error);
