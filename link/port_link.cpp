// The link's rules, written once for every port kind: which backend a PortConfig opens, the
// pieces and time-outs of a write, the read window, and the results each operation reports.
#include "link/port_link.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <thread>

#include "link/channel.h"
#include "link/port_config.h"
#include "link/port_devices.h"
#include "link/usb_printers.h"
#include "util/run_lock.h"

namespace {

using std::chrono::milliseconds;

constexpr size_t kPieceSize = 1024;
constexpr milliseconds kWriteConstant{5000};
constexpr milliseconds kReadPause{200};
constexpr milliseconds kReadWindow{3000};
constexpr milliseconds kConnectWait{3000};
// After a failed device read the window is still open; try again soon, but not in a tight loop.
constexpr milliseconds kReadRetryPause{10};
// How often a TCP write that waits for room looks at whether the printer is still there.
constexpr milliseconds kPeerLook{250};

constexpr const char* kRefusedVariableHint =
    "as root, name a device owned by root in a folder only root may change, such as /dev or "
    "/dev/serial/by-id, or unset the variable";

struct Link {
  PortKind kind = PortKind::Serial;  // while open
  int32_t baud = 0;
  std::unique_ptr<Channel> channel;
  PortEnding ending = PortEnding::Closed;  // only told to the close trace
};

// Each thread has a link of its own, so that a scan can identify many printers at once; the taps
// belong to the thread that set them.
thread_local Link g_link;
thread_local std::optional<PortOpenFailure> g_lastFailure;
thread_local PortTrace g_trace;
thread_local PortCloseTrace g_closeTrace;
thread_local bool g_traceWithheld = false;
thread_local PortBusyNotice g_busyNotice;

void Trace(PortDirection direction, const uint8_t* data, size_t length) {
  if (!g_trace || length == 0) return;
  g_trace(direction, g_traceWithheld && direction == PortDirection::Sent ? nullptr : data, length);
}

// A read that times out is the read window passing, not trouble; a write that times out is.
void NoteTrouble(IoStatus status, PortDirection direction) {
  if (status == IoStatus::Gone) g_link.ending = PortEnding::PeerHungUp;
  if (status == IoStatus::TimedOut && direction == PortDirection::Sent) {
    g_link.ending = PortEnding::WriteTimedOut;
  }
}

// A TCP printer followed while bytes of ours wait for it, from a write or drain's start: what it
// took (of what the kernel accepted, less what it still holds) and when it last took any.
class PeerFollower {
 public:
  // lastTaken: when the printer was last known to take a byte.
  PeerFollower(Channel& channel, LinkClock::time_point lastTaken)
      : channel_(channel), notTaken_(channel.Unacknowledged()), lastTaken_(lastTaken) {}

  // After a look in which the kernel accepted `accepted` more bytes: false once the printer is
  // gone or wedged, with the link's ending saying which.
  bool StillThere(size_t accepted) {
    const auto now = LinkClock::now();
    accepted_ += accepted;
    const size_t notTaken = channel_.Unacknowledged();
    const size_t taken = accepted_ + notTaken_ - std::min(accepted_ + notTaken_, notTaken);
    if (taken > taken_) {
      taken_ = taken;
      lastTaken_ = now;
    }
    const auto idle = std::chrono::duration_cast<milliseconds>(now - lastTaken_);
    switch (JudgePeer(channel_.Peer(), idle)) {
      case PeerState::Gone:
        g_link.ending = PortEnding::PeerGone;
        return false;
      case PeerState::Wedged:
        g_link.ending = PortEnding::PeerWedged;
        return false;
      case PeerState::Busy:
        if (g_busyNotice) g_busyNotice(idle);
        return true;
      case PeerState::Taking:
        return true;
    }
    return true;
  }

 private:
  Channel& channel_;
  size_t notTaken_;  // at the start
  size_t accepted_ = 0;
  size_t taken_ = 0;
  LinkClock::time_point lastTaken_;
};

OpenOutcome OpenChannel(const PortConfig& config, milliseconds connectWait) {
  const std::string name(config.name, strnlen(config.name, sizeof config.name));
  switch (config.kind) {
    case PortKind::Serial:
    case PortKind::Parallel: {
      const Result<std::string> device = MappedPortDevice(name);
      OpenOutcome out;
      if (!device) {
        out.why = {"", device.failure().reason, kRefusedVariableHint};
        return out;
      }
      if (device.value().empty()) {
        out.why = {name, "not a port of this machine", "choose COM1 to COM9 or LPT1 to LPT3"};
        return out;
      }
      return config.kind == PortKind::Serial
                 ? OpenSerialChannel(device.value(), config.baudOrPort, config.flowControl)
                 : OpenParallelChannel(device.value());
    }
    case PortKind::Usb: {
      const UsbRoots roots = UsbRootsFromEnvironment();
      if (!roots.refused.empty()) {
        OpenOutcome out;
        out.why = {"", roots.refused, kRefusedVariableHint};
        return out;
      }
      char path[kUsbPathMax + 2] = {};
      FindUsbPrinterPath(path, roots);
      return OpenUsbChannel(path);
    }
    case PortKind::Tcp:
      return ConnectTcpChannel(name, config.baudOrPort, connectWait);
    default: {
      OpenOutcome out;
      out.why = {name, "unknown port kind " + std::to_string(static_cast<int32_t>(config.kind)),
                 ""};
      return out;
    }
  }
}

// Another run of ours holding the port fails the open as a program holding the device does, with
// that run named. The lock, once taken, stays with this process until it ends. A lock that cannot
// be taken (no state folder, a refused one, a link or folder in the lock file's place) fails it
// too: without the lock nothing keeps a second run off the port in the middle of a download.
std::optional<PortOpenFailure> HeldByAnotherRun(const PortConfig& config) {
  const std::string name(config.name, strnlen(config.name, sizeof config.name));
  std::string port = name;
  std::string device;
  switch (config.kind) {
    case PortKind::Serial:
    case PortKind::Parallel:
      device = PortDevicePath(name);
      break;
    case PortKind::Usb:
      port = "USB";
      break;
    case PortKind::Tcp:
      device = name + ":" + std::to_string(config.baudOrPort);
      // A print server's other ports are other printers, each with a lock of its own.
      if (config.baudOrPort != kPrinterTcpPort) port += "-" + std::to_string(config.baudOrPort);
      break;
    default:
      return std::nullopt;
  }
  const Result<void, LockError> held = HoldPortLock(port);
  if (held) return std::nullopt;
  if (held.failure().code != LockError::kLockHeld) {
    return PortOpenFailure{device, "not opened without its lock: " + held.failure().reason, ""};
  }
  return PortOpenFailure{device, held.failure().reason, "it keeps the port until it ends"};
}

int32_t WriteInPieces(const uint8_t* data, size_t length) {
  size_t total = 0;
  for (size_t offset = 0; offset < length; offset += kPieceSize) {
    const size_t n = std::min(kPieceSize, length - offset);
    const milliseconds timeout =
        g_link.kind == PortKind::Serial ? SerialWriteTimeout(g_link.baud, n) : kWriteConstant;
    // A piece that times out counts what it wrote; the next one still goes, and the short total
    // tells the caller.
    const IoResult r = g_link.channel->Write(data + offset, n, LinkClock::now() + timeout);
    Trace(PortDirection::Sent, data + offset, r.count);
    NoteTrouble(r.status, PortDirection::Sent);
    total += r.count;
  }
  return static_cast<int32_t>(total);
}

int32_t WriteUsb(const uint8_t* data, size_t length) {
  const IoResult r = g_link.channel->Write(data, length, LinkClock::now() + kWriteConstant);
  Trace(PortDirection::Sent, data, r.count);
  NoteTrouble(r.status, PortDirection::Sent);
  switch (r.status) {
    case IoStatus::Done:
      return static_cast<int32_t>(r.count);
    case IoStatus::TimedOut:
    case IoStatus::Gone:
      return -1;
    case IoStatus::Failed:
      return 0;
  }
  return 0;
}

int32_t WriteTcp(const uint8_t* data, size_t length) {
  // One send of the whole buffer, waiting for room as long as the printer is there: a printer busy
  // writing its flash stops reading for seconds, and giving up on it would leave half an image.
  // The follower starts with the first wait: most writes never wait, and cost no look at the peer.
  const LinkClock::time_point start = LinkClock::now();
  std::optional<PeerFollower> follower;
  for (size_t done = 0;;) {
    const IoResult r =
        g_link.channel->Write(data + done, length - done, LinkClock::now() + kPeerLook);
    Trace(PortDirection::Sent, data + done, r.count);
    done += r.count;
    if (r.status == IoStatus::Done) return static_cast<int32_t>(length);
    if (r.status != IoStatus::TimedOut) {
      NoteTrouble(r.status, PortDirection::Sent);
      return 0;
    }
    if (!follower) {
      // What the kernel accepted in the first look was taken from before the follower's count.
      follower.emplace(*g_link.channel, r.count > 0 ? LinkClock::now() : start);
    } else if (!follower->StillThere(r.count)) {
      return 0;
    }
  }
}

}  // namespace

milliseconds SerialWriteTimeout(int32_t baud, size_t pieceLength) {
  const int64_t multiplier = baud > 0 ? 19200 / baud : 0;
  return kWriteConstant + milliseconds(static_cast<int64_t>(pieceLength) * multiplier);
}

namespace {

enum class LockFirst { Yes, No };

int32_t Open(const PortConfig& config, milliseconds connectWait, LockFirst lockFirst) {
  PortClose();
  if (lockFirst == LockFirst::Yes) {
    if (std::optional<PortOpenFailure> busy = HeldByAnotherRun(config)) {
      g_lastFailure = std::move(busy);
      return 1;
    }
  }
  OpenOutcome out = OpenChannel(config, connectWait);
  if (!out.channel) {
    g_lastFailure = std::move(out.why);
    return out.failure;
  }
  if (lockFirst == LockFirst::No) {
    // Closing the accepted connection at once sends the printer nothing.
    if (std::optional<PortOpenFailure> busy = HeldByAnotherRun(config)) {
      g_lastFailure = std::move(busy);
      return 1;
    }
  }
  g_lastFailure.reset();
  g_link.kind = config.kind;
  g_link.baud = config.baudOrPort;
  g_link.channel = std::move(out.channel);
  return 0;
}

}  // namespace

int32_t PortOpen(PortConfig config) {
  return Open(config, kConnectWait, LockFirst::Yes);
}

int32_t PortOpenForScan(PortConfig config, milliseconds connectWait) {
  return Open(config, connectWait, LockFirst::No);
}

int32_t PortWrite(const void* data, int32_t length) {
  if (!g_link.channel || data == nullptr || length <= 0) return 0;
  const auto* bytes = static_cast<const uint8_t*>(data);
  const auto n = static_cast<size_t>(length);
  switch (g_link.kind) {
    case PortKind::Usb:
      return WriteUsb(bytes, n);
    case PortKind::Tcp:
      return WriteTcp(bytes, n);
    default:
      return WriteInPieces(bytes, n);
  }
}

int32_t PortRead(void* buffer, int32_t capacity) {
  if (!g_link.channel || buffer == nullptr || capacity <= 0) return 0;
  auto* bytes = static_cast<uint8_t*>(buffer);
  const auto cap = static_cast<size_t>(capacity);
  const Deadline called = LinkClock::now();
  std::this_thread::sleep_for(kReadPause);

  if (g_link.kind == PortKind::Tcp) {
    const IoResult r = g_link.channel->Read(bytes, cap, LinkClock::now() + kReadWindow);
    Trace(PortDirection::Received, bytes, r.count);
    NoteTrouble(r.status, PortDirection::Received);
    switch (r.status) {
      case IoStatus::Done:
        return static_cast<int32_t>(r.count);
      case IoStatus::Gone:
        return 0;  // the printer closed the connection
      default:
        return -1;
    }
  }

  const Deadline windowEnd = called + kReadWindow;
  for (;;) {
    const IoResult r = g_link.channel->Read(bytes, cap, windowEnd);
    NoteTrouble(r.status, PortDirection::Received);
    if (r.count > 0) {
      Trace(PortDirection::Received, bytes, r.count);
      return static_cast<int32_t>(r.count);
    }
    if (LinkClock::now() >= windowEnd) return 0;
    if (r.status == IoStatus::Failed || r.status == IoStatus::Gone) {
      g_link.channel->Purge();
      std::this_thread::sleep_for(kReadRetryPause);
    }
  }
}

int32_t PortDrain(const std::function<void(int32_t waiting)>& onWaiting) {
  if (!g_link.channel) return 0;
  PeerFollower follower(*g_link.channel, LinkClock::now());
  size_t last = g_link.channel->Unacknowledged();
  const IoResult r = g_link.channel->Drain([&](size_t notTaken) {
    if (notTaken != last && onWaiting) onWaiting(static_cast<int32_t>(notTaken));
    last = notTaken;
    return follower.StillThere(0);
  });
  // A wait the follower ended has its ending already: gone or wedged.
  if (r.status != IoStatus::TimedOut) NoteTrouble(r.status, PortDirection::Sent);
  return static_cast<int32_t>(r.count);
}

int32_t PortUnacknowledged() {
  return g_link.channel ? static_cast<int32_t>(g_link.channel->Unacknowledged()) : 0;
}

PortEnding PortEndingSoFar() {
  return g_link.ending;
}

int32_t PortClose() {
  if (!g_link.channel) return 1;
  const PortEnding ending = g_link.ending;
  g_link = Link{};
  if (g_closeTrace) g_closeTrace(ending);
  return 0;
}

bool PortOpenWithOneRetry(const PortConfig& config) {
  // A failed open leaves the link closed, so the second attempt starts clean.
  return PortOpen(config) == 0 || PortOpen(config) == 0;
}

const PortOpenFailure* PortLastOpenFailure() {
  return g_lastFailure ? &*g_lastFailure : nullptr;
}

void SetPortTrace(PortTrace trace) {
  g_trace = std::move(trace);
}

TraceWithheld::TraceWithheld() : outer_(!g_traceWithheld) {
  g_traceWithheld = true;
}

TraceWithheld::~TraceWithheld() {
  if (outer_) g_traceWithheld = false;
}

void SetPortBusyNotice(PortBusyNotice notice) {
  g_busyNotice = std::move(notice);
}

void SetPortCloseTrace(PortCloseTrace trace) {
  g_closeTrace = std::move(trace);
}
