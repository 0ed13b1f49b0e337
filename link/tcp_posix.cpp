// TCP connections to the printer's raw printing port.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "link/fd_channel_posix.h"

namespace {

// The most the kernel may hold of an image beyond what the printer's window lets on the wire.
// Enough for the kernel to fill whole segments and the printer to take them a few at a wake, so
// that a large font goes out near the pace of one plain send; the progress shown is what the
// printer acknowledged either way, not what the kernel took. Left unlimited, the kernel would take
// megabytes that a slow printer needs minutes for, which the final wait would then stand for.
constexpr int kUnsentLimit = 256 * 1024;

}  // namespace

OpenOutcome ConnectTcpChannel(const std::string& address, int32_t port,
                              std::chrono::milliseconds wait) {
  OpenOutcome out;
  out.failure = PortOpenError::NotAccepted;
  const std::string where = address + ":" + std::to_string(port);
  out.why.device = where;

  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(static_cast<uint16_t>(port));
  if (inet_pton(AF_INET, address.c_str(), &peer.sin_addr) != 1) {
    out.why.reason = "not an IPv4 address";
    return out;
  }
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    out.why.reason = std::strerror(errno);
    return out;
  }
  int error = 0;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
    error = errno;
    if (error == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      int r;
      do {
        r = poll(&p, 1, static_cast<int>(wait.count()));
      } while (r < 0 && errno == EINTR);
      socklen_t len = sizeof error;
      if (r == 0) {
        error = ETIMEDOUT;
      } else if (r < 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0) {
        error = errno;
      }
    }
  }
  if (error != 0) {
    out.why.reason = error == ETIMEDOUT ? "no answer within " + std::to_string(wait.count()) + " ms"
                                        : std::string(std::strerror(error));
    out.why.hint = kPrinterUnreachedHint;
    close(fd);
    return out;
  }
  // Without the limit the link still works, only with its progress running ahead of the printer.
  (void)setsockopt(fd, IPPROTO_TCP, TCP_NOTSENT_LOWAT, &kUnsentLimit, sizeof kUnsentLimit);
  out.channel = std::make_unique<FdChannel>(fd, FdChannel::Kind::Socket);
  return out;
}
