#include "link/fd_channel_posix.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
// The kernel's own tcp_info: the C library's lacks the count of acknowledged bytes.
#include <linux/tcp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <thread>

#include "link/port_devices.h"

namespace {

// How long to back off when a device says it is ready but then refuses with EAGAIN (the parallel
// driver has no poll of its own and always reports ready), so that such a device is retried
// without spinning the processor.
constexpr std::chrono::milliseconds kNotReadyBackoff{2};

// The kernel's state of a connection reset under us (TCP_CLOSE; its list of states is not among
// the headers it gives programs).
constexpr uint8_t kTcpClosed = 7;

bool IsGoneError(int error) {
  switch (error) {
    case ENODEV:
    case ENXIO:
    case EIO:
    case EPIPE:
    case ECONNRESET:
    case ESHUTDOWN:
    case ENOTCONN:
      return true;
    default:
      return false;
  }
}

IoStatus StatusOf(int error) {
  return IsGoneError(error) ? IoStatus::Gone : IoStatus::Failed;
}

constexpr const char* kNotADeviceHint =
    "name the printer's device node, such as /dev/ttyUSB0 or /dev/usb/lp0";

// What an open found in place of a character device, for the technician.
std::string KindOf(const struct stat& info) {
  if (S_ISREG(info.st_mode)) return "a regular file";
  if (S_ISFIFO(info.st_mode)) return "a FIFO";
  if (S_ISDIR(info.st_mode)) return "a folder";
  if (S_ISSOCK(info.st_mode)) return "a socket";
  if (S_ISBLK(info.st_mode)) return "a block device";
  return "something that cannot be examined";
}

int MillisecondsUntil(Deadline deadline) {
  // Rounded up: a wait of less than a millisecond truncated to 0 would make poll return at once,
  // and a loop around it spin until the deadline.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - LinkClock::now());
  return left.count() <= 0 ? 0 : static_cast<int>(left.count());
}

// Waits until fd is ready for `events` or the deadline passes. Returns the revents (0 on time-out)
// or -1 with errno set.
int WaitFor(int fd, short events, Deadline deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int r = poll(&p, 1, MillisecondsUntil(deadline));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return r;
    return p.revents;
  }
}

}  // namespace

FdChannel::~FdChannel() {
  close(fd_);
}

IoResult FdChannel::Write(const uint8_t* data, size_t n, Deadline deadline) {
  IoResult result;
  bool pollSaidReady = false;
  while (result.count < n) {
    const ssize_t w = kind_ == Kind::Socket
                          ? send(fd_, data + result.count, n - result.count, MSG_NOSIGNAL)
                          : write(fd_, data + result.count, n - result.count);
    if (w > 0) {
      result.count += static_cast<size_t>(w);
      if (kind_ == Kind::Socket) written_ += static_cast<uint64_t>(w);
      pollSaidReady = false;
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno != EAGAIN) {
      result.status = StatusOf(errno);
      return result;
    }
    // Ready by poll, yet EAGAIN again: a driver without poll of its own. Pace the retries.
    if (pollSaidReady) std::this_thread::sleep_for(kNotReadyBackoff);
    if (LinkClock::now() >= deadline) {
      result.status = IoStatus::TimedOut;
      return result;
    }
    const int ready = WaitFor(fd_, POLLOUT, deadline);
    if (ready < 0) {
      result.status = StatusOf(errno);
      return result;
    }
    if (ready == 0) {
      result.status = IoStatus::TimedOut;
      return result;
    }
    if ((ready & POLLOUT) == 0 && (ready & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      result.status = IoStatus::Gone;
      return result;
    }
    pollSaidReady = true;
  }
  return result;
}

IoResult FdChannel::Read(uint8_t* buffer, size_t capacity, Deadline deadline) {
  for (;;) {
    const int ready = WaitFor(fd_, POLLIN, deadline);
    if (ready < 0) return {0, StatusOf(errno)};
    if (ready == 0) return {0, IoStatus::TimedOut};
    const ssize_t r =
        kind_ == Kind::Socket ? recv(fd_, buffer, capacity, 0) : read(fd_, buffer, capacity);
    if (r > 0) return {static_cast<size_t>(r), IoStatus::Done};
    if (r == 0) return {0, IoStatus::Gone};  // poll said readable: the peer hung up
    if (errno == EINTR) continue;
    if (errno != EAGAIN) return {0, StatusOf(errno)};
    if (LinkClock::now() >= deadline) return {0, IoStatus::TimedOut};
    std::this_thread::sleep_for(kNotReadyBackoff);
  }
}

size_t FdChannel::Unacknowledged() {
  int waiting = 0;
  if (kind_ != Kind::Socket || ioctl(fd_, SIOCOUTQ, &waiting) != 0 || waiting < 0) return 0;
  return static_cast<size_t>(waiting);
}

std::optional<uint64_t> FdChannel::Acknowledged() {
  if (kind_ != Kind::Socket) return std::nullopt;
  tcp_info info{};
  socklen_t length = sizeof info;
  if (getsockopt(fd_, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return std::nullopt;
  // A kernel before the count (4.1) cannot say, as Winsock before 1703 cannot.
  if (length < offsetof(tcp_info, tcpi_bytes_acked) + sizeof info.tcpi_bytes_acked) {
    return std::nullopt;
  }
  // The count takes one for the connection's opening, and one more for our end once acknowledged.
  const uint64_t acknowledged = info.tcpi_bytes_acked == 0 ? 0 : info.tcpi_bytes_acked - 1;
  return std::min(written_, acknowledged);
}

bool FdChannel::ResetSeen() {
  if (reset_ || kind_ != Kind::Socket) return reset_;
  // While our side is up, a connection the kernel has closed was reset: an orderly close by the
  // printer leaves it waiting for ours.
  tcp_info info{};
  socklen_t length = sizeof info;
  reset_ =
      ErrorPending() || (!ended_ && getsockopt(fd_, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 &&
                         info.tcpi_state == kTcpClosed);
  return reset_;
}

bool FdChannel::ErrorPending() {
  // A pending error is told once.
  int error = 0;
  socklen_t length = sizeof error;
  if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error != 0) reset_ = true;
  return reset_;
}

uint64_t FdChannel::NotAcknowledged() {
  const std::optional<uint64_t> acknowledged = Acknowledged();
  return acknowledged ? written_ - *acknowledged : written_;
}

IoResult FdChannel::Drain(const std::function<bool(size_t notTaken)>& keepWaiting) {
  if (kind_ != Kind::Socket) return {};
  // What the kernel holds unsent or unacknowledged. Once the printer has acknowledged a byte it is
  // in the printer's buffer; a hang-up before that shows as an error on the socket.
  int left = 0;
  if (ioctl(fd_, SIOCOUTQ, &left) != 0) return {0, IoStatus::Failed};
  std::chrono::milliseconds look = kDrainFirstLook;
  bool hungUp = false;
  while (left > 0 && !hungUp) {
    // No events asked: only errors and hang-ups wake it early. The count is read after a hang-up
    // too, since the printer may have acknowledged the last bytes just before it.
    hungUp = WaitFor(fd_, 0, LinkClock::now() + look) != 0;
    int now = 0;
    if (ioctl(fd_, SIOCOUTQ, &now) != 0) return {static_cast<size_t>(left), IoStatus::Failed};
    look = NextDrainLook(look, now < left);
    left = now;
    if (left > 0 && !hungUp && !keepWaiting(static_cast<size_t>(left))) {
      return {static_cast<size_t>(left), IoStatus::TimedOut};
    }
  }
  // A reset empties the kernel's queue: the count then reads 0 whatever the printer took.
  if (ResetSeen()) return {static_cast<size_t>(NotAcknowledged()), IoStatus::Gone};
  if (left <= 0) return {};
  return {static_cast<size_t>(left), IoStatus::Gone};
}

SendingEnd FdChannel::EndSending(Deadline deadline) {
  if (kind_ != Kind::Socket) return SendingEnd::Closed;
  if (ResetSeen() || shutdown(fd_, SHUT_WR) != 0) return SendingEnd::Reset;
  // Once both sides have ended, the kernel closes the connection: from here only an error is a
  // reset.
  ended_ = true;
  for (;;) {
    const int ready = WaitFor(fd_, POLLIN, deadline);
    if (ready < 0) return SendingEnd::Reset;
    if (ready == 0) return ErrorPending() ? SendingEnd::Reset : SendingEnd::KeptOpen;
    uint8_t said[512];
    const ssize_t r = recv(fd_, said, sizeof said, 0);
    if (r > 0) continue;
    if (r == 0) return ErrorPending() ? SendingEnd::Reset : SendingEnd::Closed;
    if (errno == EINTR || errno == EAGAIN) continue;
    reset_ = true;
    return SendingEnd::Reset;
  }
}

std::optional<PeerSignals> FdChannel::Peer() {
  tcp_info info{};
  socklen_t length = sizeof info;
  if (kind_ != Kind::Socket || getsockopt(fd_, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) {
    return std::nullopt;
  }
  return PeerSignals{info.tcpi_probes, info.tcpi_retransmits,
                     std::chrono::milliseconds(info.tcpi_last_ack_recv)};
}

PortOpenFailure DescribeOpenError(const std::string& device, int error) {
  PortOpenFailure why{device, std::strerror(error), ""};
  if (error == EISDIR) return {device, "not a device but a folder", kNotADeviceHint};
  if (error == EACCES || error == EPERM) {
    // Joining the owning group helps only when that group may read and write the device; root's
    // group is no group to join.
    const std::string name = GroupGrantingAccess(device);
    if (!name.empty()) {
      why.hint = "the device belongs to group " + name + ": add the user to it (sudo usermod -aG " +
                 name + " \"$USER\") and log in again";
    } else {
      why.hint =
          "the device is root's alone: a udev rule must give it to a group such as dialout or lp, "
          "or run with the rights the device needs";
    }
  } else if (error == EWOULDBLOCK || error == EBUSY) {
    why = DeviceHeldElsewhere(device);
  } else if (error == ENOENT) {
    why = DeviceNotThere(device);
  }
  return why;
}

int OpenDeviceExclusive(const std::string& device, PortOpenFailure& why) {
  // Links are followed (udev's /dev/serial/by-id names are links); what they lead to is judged
  // once it is open, so that nothing can be swapped in between.
  const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = DescribeOpenError(device, errno);
    return -1;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) {
    why = {device, "not a device but " + KindOf(info), kNotADeviceHint};
    close(fd);
    return -1;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    why = DescribeOpenError(device, errno);
    close(fd);
    return -1;
  }
  return fd;
}
