// TCP connections to the printer's raw printing port, on Winsock.
//
// SIO_TCP_INFO and its record came with Windows 10 1703; an older system, or Wine, answers the
// call with an error, which the link takes as "cannot say".
#if !defined(NTDDI_VERSION)
#define NTDDI_VERSION 0x0A000003  // NTDDI_WIN10_RS2
#endif

#include <winsock2.h>

#include <mstcpip.h>
#include <ws2tcpip.h>

#include "util/win32.h"

#include <algorithm>
#include <climits>
#include <thread>

#include "link/handle_channel_win32.h"
#include "util/wide_text_win32.h"

namespace {

// Started once for the process, at its first connection, and shut down as it ends; 0 or the
// start-up's error.
int WinsockStartError() {
  struct Winsock {
    int error;
    Winsock() {
      WSADATA data;
      error = WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~Winsock() {
      if (error == 0) WSACleanup();
    }
  };
  static const Winsock winsock;
  return winsock.error;
}

// In the words the Linux link gives for the same errors (its C library's), so that a refusal
// reads the same on both.
std::string SocketErrorText(int error) {
  switch (error) {
    case WSAECONNREFUSED:
      return "Connection refused";
    case WSAENETUNREACH:
      return "Network is unreachable";
    case WSAEHOSTUNREACH:
      return "No route to host";
    case WSAECONNRESET:
      return "Connection reset by peer";
    case WSAEADDRNOTAVAIL:
      return "Cannot assign requested address";
    default:
      return WindowsErrorText(static_cast<DWORD>(error));
  }
}

IoStatus StatusOf(int error) {
  switch (error) {
    case WSAECONNRESET:
    case WSAECONNABORTED:
    case WSAENETRESET:
    case WSAENOTCONN:
    case WSAESHUTDOWN:
      return IoStatus::Gone;
    default:
      return IoStatus::Failed;
  }
}

timeval Timeval(std::chrono::milliseconds wait) {
  const auto ms = std::max<int64_t>(wait.count(), 0);
  return {static_cast<long>(ms / 1000), static_cast<long>(ms % 1000 * 1000)};
}

// Waits until the socket can be read or written (or has failed) or the deadline passes. Returns
// select's result: above 0 ready, 0 on time-out, SOCKET_ERROR on error.
int WaitFor(SOCKET socket, bool write, Deadline deadline) {
  fd_set ready;
  fd_set failed;
  FD_ZERO(&ready);
  FD_ZERO(&failed);
  FD_SET(socket, &ready);
  FD_SET(socket, &failed);
  timeval limit =
      Timeval(std::chrono::ceil<std::chrono::milliseconds>(deadline - LinkClock::now()));
  return select(0, write ? nullptr : &ready, write ? &ready : nullptr, &failed, &limit);
}

class SocketChannel : public Channel {
 public:
  explicit SocketChannel(SOCKET socket) : socket_(socket) {}
  ~SocketChannel() override { closesocket(socket_); }
  SocketChannel(const SocketChannel&) = delete;
  SocketChannel& operator=(const SocketChannel&) = delete;

  // Never blocks past the deadline: the socket does not block, and select waits for room.
  IoResult Write(const uint8_t* data, size_t n, Deadline deadline) override {
    IoResult result;
    while (result.count < n) {
      const int chunk = static_cast<int>(std::min<size_t>(n - result.count, INT_MAX));
      const int sent = send(socket_, reinterpret_cast<const char*>(data + result.count), chunk, 0);
      if (sent > 0) {
        result.count += static_cast<size_t>(sent);
        written_ += static_cast<uint64_t>(sent);
        continue;
      }
      if (sent == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK) {
        result.status = StatusOf(WSAGetLastError());
        return result;
      }
      if (LinkClock::now() >= deadline) {
        result.status = IoStatus::TimedOut;
        return result;
      }
      const int ready = WaitFor(socket_, true, deadline);
      if (ready == SOCKET_ERROR) {
        result.status = StatusOf(WSAGetLastError());
        return result;
      }
      if (ready == 0) {
        result.status = IoStatus::TimedOut;
        return result;
      }
    }
    return result;
  }

  IoResult Read(uint8_t* buffer, size_t capacity, Deadline deadline) override {
    const int length = static_cast<int>(std::min<size_t>(capacity, INT_MAX));
    for (;;) {
      const int ready = WaitFor(socket_, false, deadline);
      if (ready == SOCKET_ERROR) return {0, StatusOf(WSAGetLastError())};
      if (ready == 0) return {0, IoStatus::TimedOut};
      const int got = recv(socket_, reinterpret_cast<char*>(buffer), length, 0);
      if (got > 0) return {static_cast<size_t>(got), IoStatus::Done};
      if (got == 0) return {0, IoStatus::Gone};  // select said readable: the printer hung up
      if (WSAGetLastError() != WSAEWOULDBLOCK) return {0, StatusOf(WSAGetLastError())};
      if (LinkClock::now() >= deadline) return {0, IoStatus::TimedOut};
    }
  }

  size_t Unacknowledged() override {
    const std::optional<Unacknowledgement> now = Look();
    return now ? now->notTaken : 0;
  }

  std::optional<uint64_t> Acknowledged() override {
    (void)Look();
    return acknowledged_;
  }

  IoResult Drain(const std::function<bool(size_t notTaken)>& keepWaiting) override {
    std::optional<Unacknowledgement> now = Look();
    if (!now) return {0, IoStatus::Failed};
    std::chrono::milliseconds look = kDrainFirstLook;
    while (now->notTaken > 0 && !now->hungUp) {
      std::this_thread::sleep_for(look);
      const size_t before = now->notTaken;
      now = Look();
      if (!now) return {before, IoStatus::Failed};
      look = NextDrainLook(look, now->notTaken < before);
      if (now->notTaken > 0 && !now->hungUp && !keepWaiting(now->notTaken)) {
        return {now->notTaken, IoStatus::TimedOut};
      }
    }
    // A reset connection holds nothing in flight any more, whatever the printer took: what it
    // acknowledged before is the count.
    if (now->reset)
      return {static_cast<size_t>(written_ - acknowledged_.value_or(0)), IoStatus::Gone};
    if (now->notTaken == 0) return {};
    return {now->notTaken, IoStatus::Gone};
  }

  SendingEnd EndSending(Deadline deadline) override {
    if (shutdown(socket_, SD_SEND) != 0) return SendingEnd::Reset;
    for (;;) {
      const std::optional<short> events = Events(deadline);
      if (!events) return SendingEnd::Reset;
      if (*events == 0) return SendingEnd::KeptOpen;
      if ((*events & POLLERR) != 0) return SendingEnd::Reset;
      char said[512];
      const int got = recv(socket_, said, sizeof said, 0);
      if (got > 0) continue;
      // Once we have ended our side, a reset reads as an end too (Wine): only the error the
      // socket shows beside the hang-up tells the two apart.
      if (got == 0) {
        const std::optional<short> after = Events(LinkClock::now());
        return after && (*after & POLLERR) == 0 ? SendingEnd::Closed : SendingEnd::Reset;
      }
      if (WSAGetLastError() != WSAEWOULDBLOCK) return SendingEnd::Reset;
    }
  }

  // Peer() stays nullopt: Windows' TCP statistics tell neither the zero-window probes nor the
  // time since the printer last acknowledged anything, so only the wedge rule ends a wait.

 private:
  struct Unacknowledgement {
    size_t notTaken;  // what the printer has not acknowledged of what was written
    bool hungUp;      // the connection is no longer established
    bool reset;       // it was reset under us
  };

  // Winsock counts no unsent byte, only the bytes sent in all and those in flight. What was
  // written but is not counted as sent waits unsent; counting a retransmission as sent can only
  // make the count smaller, never keep a drain waiting for a byte the printer already has.
  std::optional<Unacknowledgement> Look() {
    DWORD version = 0;
    TCP_INFO_v0 info{};
    DWORD returned = 0;
    if (WSAIoctl(socket_, SIO_TCP_INFO, &version, sizeof version, &info, sizeof info, &returned,
                 nullptr, nullptr) != 0) {
      return std::nullopt;
    }
    const uint64_t unsent = written_ - std::min<uint64_t>(written_, info.BytesOut);
    const uint64_t notTaken = std::min<uint64_t>(written_, unsent + info.BytesInFlight);
    const bool reset = info.State == TCPSTATE_CLOSED;
    // A reset connection counts nothing in flight: the last count before it stands.
    if (!reset) acknowledged_ = written_ - notTaken;
    return Unacknowledgement{static_cast<size_t>(notTaken), info.State != TCPSTATE_ESTABLISHED,
                             reset};
  }

  // What the socket has to tell by the deadline: its reading events (0 when it has none by then),
  // nullopt when it cannot be asked.
  std::optional<short> Events(Deadline deadline) const {
    WSAPOLLFD watch{socket_, POLLRDNORM, 0};
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(deadline - LinkClock::now());
    const int ready =
        WSAPoll(&watch, 1, static_cast<INT>(std::clamp<int64_t>(wait.count(), 0, INT_MAX)));
    if (ready == SOCKET_ERROR) return std::nullopt;
    return ready == 0 ? short{0} : watch.revents;
  }

  SOCKET socket_;
  uint64_t written_ = 0;  // every byte send() took
  // What the printer acknowledged at the last look; none where the system cannot say.
  std::optional<uint64_t> acknowledged_;
};

}  // namespace

OpenOutcome ConnectTcpChannel(const std::string& address, int32_t port,
                              std::chrono::milliseconds wait) {
  OpenOutcome out;
  out.failure = PortOpenError::NotAccepted;
  const std::string where = address + ":" + std::to_string(port);
  out.why.device = where;

  if (const int error = WinsockStartError(); error != 0) {
    out.failure = PortOpenError::NoDevice;
    out.why.reason =
        "the network library cannot start: " + WindowsErrorText(static_cast<DWORD>(error));
    return out;
  }
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(static_cast<u_short>(port));
  if (inet_pton(AF_INET, address.c_str(), &peer.sin_addr) != 1) {
    out.why.reason = "not an IPv4 address";
    return out;
  }
  const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (socket == INVALID_SOCKET) {
    out.why.reason = SocketErrorText(WSAGetLastError());
    return out;
  }
  u_long nonBlocking = 1;
  if (ioctlsocket(socket, FIONBIO, &nonBlocking) != 0) {
    out.why.reason = SocketErrorText(WSAGetLastError());
    closesocket(socket);
    return out;
  }
  int error = 0;
  if (connect(socket, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
    error = WSAGetLastError();
    if (error == WSAEWOULDBLOCK) {
      // A refused connection shows in the failed set, so that it fails at once as on Linux rather
      // than after the whole wait.
      fd_set connected;
      fd_set failed;
      FD_ZERO(&connected);
      FD_ZERO(&failed);
      FD_SET(socket, &connected);
      FD_SET(socket, &failed);
      timeval limit = Timeval(wait);
      const int r = select(0, nullptr, &connected, &failed, &limit);
      int length = sizeof error;
      if (r == 0) {
        error = WSAETIMEDOUT;
      } else if (r == SOCKET_ERROR || getsockopt(socket, SOL_SOCKET, SO_ERROR,
                                                 reinterpret_cast<char*>(&error), &length) != 0) {
        error = WSAGetLastError();
      }
    }
  }
  if (error != 0) {
    out.why.reason = error == WSAETIMEDOUT
                         ? "no answer within " + std::to_string(wait.count()) + " ms"
                         : SocketErrorText(error);
    out.why.hint = kPrinterUnreachedHint;
    closesocket(socket);
    return out;
  }
  out.channel = std::make_unique<SocketChannel>(socket);
  return out;
}
