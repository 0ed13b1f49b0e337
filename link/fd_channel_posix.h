// The POSIX side of every port kind: a file descriptor driven without blocking, with poll()
// giving the deadlines. Serial lines, parallel and USB printer nodes and TCP sockets all go
// through it; each backend only opens its descriptor.
#pragma once

#include <string>

#include "link/channel.h"

class FdChannel : public Channel {
 public:
  enum class Kind { Device, Socket };
  // Takes ownership of fd, which must be in non-blocking mode.
  FdChannel(int fd, Kind kind) : fd_(fd), kind_(kind) {}
  ~FdChannel() override;
  FdChannel(const FdChannel&) = delete;
  FdChannel& operator=(const FdChannel&) = delete;

  IoResult Write(const uint8_t* data, size_t n, Deadline deadline) override;
  IoResult Read(uint8_t* buffer, size_t capacity, Deadline deadline) override;
  size_t Unacknowledged() override;
  std::optional<uint64_t> Acknowledged() override;
  IoResult Drain(const std::function<bool(size_t notTaken)>& keepWaiting) override;
  SendingEnd EndSending(Deadline deadline) override;
  std::optional<PeerSignals> Peer() override;

 protected:
  int fd() const { return fd_; }

 private:
  // Whether the peer has reset the connection, as far as the kernel has told; remembered, since
  // the socket tells its pending error once.
  bool ResetSeen();
  bool ErrorPending();
  uint64_t NotAcknowledged();

  int fd_;
  Kind kind_;
  uint64_t written_ = 0;  // every byte a socket's send took
  bool reset_ = false;
  bool ended_ = false;  // our sending has ended (EndSending)
};

// Opens a device node for reading and writing without blocking and takes an exclusive lock on
// it, so that two programs never talk to one printer at once. Returns the descriptor, or -1 with
// `why` filled in.
int OpenDeviceExclusive(const std::string& device, PortOpenFailure& why);

// The technician's account of an errno from opening `device`.
PortOpenFailure DescribeOpenError(const std::string& device, int error);
