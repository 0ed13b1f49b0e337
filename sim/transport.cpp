#include "sim/transport.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <utility>

#include "sim/endpoints.h"
#include "sim/printer_sim.h"

namespace sim {
namespace {

// A stalled printer should make the sender back up after a few kilobytes; once it reads again it
// has a printer's buffer again.
constexpr int kStalledReceiveBuffer = 4096;

// Writes until done, a full buffer or an error; write is one attempt.
template <typename WriteOnce>
void WriteWhatFits(const uint8_t* data, size_t size, WriteOnce write) {
  while (size > 0) {
    const ssize_t n = write(data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

class TcpTransport final : public Transport {
 public:
  TcpTransport(const Options& options, EventLog& events)
      : address_(options.tcpAddress),
        port_(options.tcpPort),
        receiveBuffer_(options.receiveBuffer > 0 ? options.receiveBuffer
                                                 : PrinterReceiveBuffer(options.baud)),
        events_(events) {}

  bool Check(std::string* error) const override {
    if (ValidIpv4(address_)) return true;
    *error = "not an IPv4 address: " + address_;
    return false;
  }

  bool Open(bool refuse, std::string* error) override {
    if (refuse) return true;
    listener_ = Listen(address_, port_, receiveBuffer_, error);
    if (!listener_.valid()) return false;
    WriteListening();
    return true;
  }

  void Close() override {
    connection_.Reset();
    listener_.Reset();
  }

  // A network printer frees its buffer a segment at a time. One that frees a few bytes at a time
  // keeps its receive window shut, as receivers avoid announcing small windows, and the sender
  // waits out its probe back-off: seconds of silence at serial speed.
  size_t ReadBatch() const override { return kPrinterSegment; }
  std::string PtyPath() const override { return ""; }
  bool LineHeld() const override { return false; }

  void KeepListening(bool listen, uint64_t version) override {
    if (!listen) {
      if (listener_.valid()) {
        listener_.Reset();
        events_.Write(Event(events_.Now(), "refusing"));
      }
      return;
    }
    if (listener_.valid() || listenFailedVersion_ == version) return;
    std::string error;
    listener_ = Listen(address_, port_, receiveBuffer_, &error);
    if (listener_.valid()) {
      WriteListening();
    } else {
      // Tried again when the faults next change, rather than in a busy loop.
      listenFailedVersion_ = version;
      events_.Write(Event(events_.Now(), "error").Text("message", error));
    }
  }

  int ListenerFd() const override { return connection_.valid() ? -1 : listener_.get(); }

  bool Accept(bool stalled) override {
    UniqueFd fd(accept4(listener_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!fd.valid()) return false;
    // First of all, before the peer's data fills the printer-sized buffer.
    if (stalled) {
      setsockopt(fd.get(), SOL_SOCKET, SO_RCVBUF, &kStalledReceiveBuffer,
                 sizeof kStalledReceiveBuffer);
    }
    shrunk_ = stalled;
    connection_ = std::move(fd);
    return true;
  }

  void SetStalled(bool stalled) override {
    if (!connection_.valid() || shrunk_ == stalled) return;
    const int size = stalled ? kStalledReceiveBuffer : receiveBuffer_;
    setsockopt(connection_.get(), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    shrunk_ = stalled;
  }

  bool HasPeer() const override { return connection_.valid(); }
  int ReadFd() const override { return connection_.get(); }
  ssize_t Read(uint8_t* buffer, size_t size) override {
    return read(connection_.get(), buffer, size);
  }

  void Write(const uint8_t* data, size_t size) override {
    WriteWhatFits(data, size, [this](const uint8_t* rest, size_t left) {
      return send(connection_.get(), rest, left, MSG_NOSIGNAL | MSG_DONTWAIT);
    });
  }

  std::optional<size_t> HangUp() override {
    int unread = 0;
    if (ioctl(connection_.get(), FIONREAD, &unread) != 0 || unread < 0) unread = 0;
    connection_.Reset();
    return static_cast<size_t>(unread);
  }

  std::optional<size_t> Leave() override {
    // The listener first: whoever sees the hang-up must find the printer gone.
    listener_.Reset();
    if (!connection_.valid()) return std::nullopt;
    return HangUp();
  }

  void Back() override {}

  std::optional<size_t> Vanish() override {
    // The listener first, so that once the peer sees the hang-up no connection gets in.
    listener_.Reset();
    return HangUp();
  }

 private:
  void WriteListening() {
    events_.Write(
        Event(events_.Now(), "listening").Text("address", address_).Number("port", port_));
  }

  const std::string address_;
  const uint16_t port_;
  const int receiveBuffer_;
  EventLog& events_;
  UniqueFd listener_;
  UniqueFd connection_;
  bool shrunk_ = false;  // the connection's receive buffer is the stalled size
  uint64_t listenFailedVersion_ = UINT64_MAX;  // the faults under which listening last failed
};

class PtyTransport final : public Transport {
 public:
  PtyTransport(const Options& options, EventLog& events)
      : link_(options.ptyLink), events_(events) {}

  bool Check(std::string*) const override { return true; }

  bool Open(bool, std::string* error) override {
    if (!OpenPty(&pty_, error) || (!link_.empty() && !ReplaceSymlink(pty_.path, link_, error))) {
      return false;
    }
    path_ = pty_.path;
    slaveForCallers_ = pty_.slave.get();
    WriteListening();
    return true;
  }

  void Close() override {
    slaveForCallers_ = -1;
    pty_.master.Reset();
    pty_.slave.Reset();
    if (!link_.empty() && !pty_.path.empty()) RemoveSymlinkTo(pty_.path, link_);
  }

  size_t ReadBatch() const override { return 1; }
  std::string PtyPath() const override { return path_; }
  bool LineHeld() const override {
    // A terminal the flow control has stopped offers no room to write, to any of its descriptors.
    pollfd slave{slaveForCallers_.load(), POLLOUT, 0};
    return slave.fd >= 0 && poll(&slave, 1, 0) == 0;
  }

  // A pseudo-terminal has no listener, no connections and no receive buffer to shrink.
  void KeepListening(bool, uint64_t) override {}
  int ListenerFd() const override { return -1; }
  bool Accept(bool) override { return false; }
  void SetStalled(bool) override {}

  bool HasPeer() const override { return pty_.master.valid(); }
  int ReadFd() const override { return deaf_ ? -1 : pty_.master.get(); }
  ssize_t Read(uint8_t* buffer, size_t size) override {
    return read(pty_.master.get(), buffer, size);
  }

  void Write(const uint8_t* data, size_t size) override {
    WriteWhatFits(data, size, [this](const uint8_t* rest, size_t left) {
      return write(pty_.master.get(), rest, left);
    });
  }

  std::optional<size_t> HangUp() override {
    deaf_ = true;
    return std::nullopt;
  }

  // The line stays; the printer drops what it reads while away.
  std::optional<size_t> Leave() override { return std::nullopt; }
  void Back() override { WriteListening(); }

  std::optional<size_t> Vanish() override {
    // The node first, as with the listener: once the line is seen hung up, it is gone.
    if (!link_.empty()) RemoveSymlinkTo(pty_.path, link_);
    slaveForCallers_ = -1;
    pty_.master.Reset();
    pty_.slave.Reset();
    return std::nullopt;
  }

 private:
  void WriteListening() { events_.Write(Event(events_.Now(), "listening").Text("pty", path_)); }

  const std::string link_;
  EventLog& events_;
  Pty pty_;
  std::string path_;  // set once the pseudo-terminal is open, for the callers' threads
  std::atomic<int> slaveForCallers_{-1};  // the slave's descriptor while it is open, for LineHeld
  bool deaf_ = false;                     // hung up: read no more
};

}  // namespace

std::unique_ptr<Transport> MakeTransport(const Options& options, EventLog& events) {
  if (options.tcpAddress.empty()) return std::make_unique<PtyTransport>(options, events);
  return std::make_unique<TcpTransport>(options, events);
}

}  // namespace sim
