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

using std::chrono::milliseconds;

namespace {

constexpr size_t kPieceSize = 1024;
// After a failed device read the window is still open; try again soon, but not in a tight loop.
constexpr milliseconds kReadRetryPause{10};
// How often a read's wait looks whether the operator asked to stop: soon enough to feel at once.
constexpr milliseconds kStopLook{50};
// How often a serial piece's wait lets the progress move on: a piece at 9600 baud takes a second.
constexpr milliseconds kWriteTick{250};
// How often a TCP write that waits for room looks at whether the printer is still there.
constexpr milliseconds kPeerLook{250};

}  // namespace

struct PortLinkState {
  LinkTimings timings;
  DeviceVariables devices;
  // While a port is open:
  PortKind kind = PortKind::Serial;
  int32_t baud = 0;
  std::unique_ptr<Channel> channel;
  PortEnding ending = PortEnding::Closed;  // only told to the close trace

  std::optional<PortOpenFailure> lastFailure;
  PortTrace trace;
  PortCloseTrace closeTrace;
  PortBusyNotice busyNotice;
  PortWriteTick writeTick;
  PortStopCheck stopCheck;
  bool traceWithheld = false;

  bool StopAsked() const { return stopCheck && stopCheck(); }

  // Waits until `until`, in short looks, and sooner once a stop is asked for: whether it was.
  bool SleepUntilStopped(Deadline until) const {
    for (Deadline now = LinkClock::now(); now < until; now = LinkClock::now()) {
      if (StopAsked()) return true;
      std::this_thread::sleep_for(std::min<LinkClock::duration>(until - now, kStopLook));
    }
    return StopAsked();
  }

  void Trace(PortDirection direction, const uint8_t* data, size_t length) const {
    if (!trace || length == 0) return;
    trace(direction, traceWithheld && direction == PortDirection::Sent ? nullptr : data, length);
  }

  // A read that times out is the read window passing, not trouble; a write that times out is. A
  // connection that goes while we send was reset: the printer no longer reads what it took.
  void NoteTrouble(IoStatus status, PortDirection direction) {
    if (status == IoStatus::Gone) {
      ending = kind == PortKind::Tcp && direction == PortDirection::Sent ? PortEnding::PeerReset
                                                                         : PortEnding::PeerHungUp;
    }
    if (status == IoStatus::TimedOut && direction == PortDirection::Sent) {
      ending = PortEnding::WriteTimedOut;
    }
  }

  // Ends the open port, if any, keeping the link's settings, taps and last open failure.
  // Returns whether one was open, and how it ended.
  std::optional<PortEnding> CloseChannel() {
    if (!channel) return std::nullopt;
    const PortEnding ended = ending;
    channel.reset();
    kind = PortKind::Serial;
    baud = 0;
    ending = PortEnding::Closed;
    return ended;
  }
};

namespace {

using State = PortLinkState;

// A TCP printer followed while bytes of ours wait for it, from a write or drain's start: what it
// took (of what the kernel accepted, less what it still holds) and when it last took any.
class PeerFollower {
 public:
  // lastTaken: when the printer was last known to take a byte.
  PeerFollower(State& link, LinkClock::time_point lastTaken)
      : link_(link), notTaken_(link.channel->Unacknowledged()), lastTaken_(lastTaken) {}

  // After a look in which the kernel accepted `accepted` more bytes: false once the printer is
  // gone or wedged, with the link's ending saying which.
  bool StillThere(size_t accepted) {
    const auto now = LinkClock::now();
    accepted_ += accepted;
    const size_t notTaken = link_.channel->Unacknowledged();
    const size_t taken = accepted_ + notTaken_ - std::min(accepted_ + notTaken_, notTaken);
    if (taken > taken_) {
      taken_ = taken;
      lastTaken_ = now;
    }
    const auto idle = std::chrono::duration_cast<milliseconds>(now - lastTaken_);
    switch (JudgePeer(link_.channel->Peer(), idle, link_.timings.peer)) {
      case PeerState::Gone:
        link_.ending = PortEnding::PeerGone;
        return false;
      case PeerState::Wedged:
        link_.ending = PortEnding::PeerWedged;
        return false;
      case PeerState::Busy:
        if (link_.busyNotice) link_.busyNotice(idle);
        return true;
      case PeerState::Taking:
        return true;
    }
    return true;
  }

 private:
  State& link_;
  size_t notTaken_;  // at the start
  size_t accepted_ = 0;
  size_t taken_ = 0;
  LinkClock::time_point lastTaken_;
};

OpenOutcome OpenChannel(const PortConfig& config, const DeviceVariables& devices,
                        milliseconds connectWait) {
  const std::string name(config.name, strnlen(config.name, sizeof config.name));
  switch (config.kind) {
    case PortKind::Serial:
    case PortKind::Parallel: {
      const Result<std::string, DevicePathError> device = MappedPortDevice(name, devices);
      OpenOutcome out;
      if (!device) {
        std::string hint = kRefusedVariableHint;
        if (device.failure().code == DevicePathError::kNotADevice) {
          hint = kSerialDeviceHint;
        } else if (IsDevicePath(name)) {
          hint = kRefusedPathHint;
        }
        out.why = {"", device.failure().reason, hint};
        return out;
      }
      if (device.value().empty()) {
        out.why = {name, kNotAPortReason, kNotAPortHint};
        return out;
      }
      return config.kind == PortKind::Serial
                 ? OpenSerialChannel(device.value(), config.baudOrPort, config.flowControl)
                 : OpenParallelChannel(device.value());
    }
    case PortKind::Usb: {
      const UsbRoots roots = UsbRootsOf(devices);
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
std::optional<PortOpenFailure> HeldByAnotherRun(const PortConfig& config,
                                                const DeviceVariables& devices) {
  const std::string name(config.name, strnlen(config.name, sizeof config.name));
  std::string port = name;
  std::string device;
  switch (config.kind) {
    case PortKind::Serial:
    case PortKind::Parallel:
      device = PortDevicePath(name, devices);
      break;
    case PortKind::Usb:
      port = kUsbPortItem;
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
  return PortOpenFailure{device, held.failure().reason, kHeldByAnotherRunHint};
}

int32_t WriteInPieces(State& link, const uint8_t* data, size_t length) {
  size_t total = 0;
  for (size_t offset = 0; offset < length; offset += kPieceSize) {
    const size_t n = std::min(kPieceSize, length - offset);
    const milliseconds timeout = link.kind == PortKind::Serial
                                     ? SerialWriteTimeout(link.baud, n, link.timings.pieceWrite)
                                     : link.timings.pieceWrite;
    const Deadline pieceEnd = LinkClock::now() + timeout;
    // A slow line holds a piece for seconds: the wait is cut into ticks, so that whoever shows the
    // transfer can move on meanwhile. The bytes and their order are the piece's all the same.
    IoResult r{0, IoStatus::TimedOut};
    for (size_t done = 0;;) {
      const Deadline tickEnd =
          link.writeTick ? std::min(pieceEnd, LinkClock::now() + kWriteTick) : pieceEnd;
      r = link.channel->Write(data + offset + done, n - done, tickEnd);
      link.Trace(PortDirection::Sent, data + offset + done, r.count);
      done += r.count;
      r.count = done;
      if (r.status != IoStatus::TimedOut || LinkClock::now() >= pieceEnd) break;
      link.writeTick(static_cast<int64_t>(total + done));
    }
    // A piece that times out counts what it wrote; the next one still goes, and the short total
    // tells the caller.
    link.NoteTrouble(r.status, PortDirection::Sent);
    total += r.count;
  }
  return static_cast<int32_t>(total);
}

int32_t WriteUsb(State& link, const uint8_t* data, size_t length) {
  const IoResult r = link.channel->Write(data, length, LinkClock::now() + link.timings.usbWrite);
  link.Trace(PortDirection::Sent, data, r.count);
  link.NoteTrouble(r.status, PortDirection::Sent);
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

int32_t WriteTcp(State& link, const uint8_t* data, size_t length) {
  // One send of the whole buffer, waiting for room as long as the printer is there: a printer busy
  // writing its flash stops reading for seconds, and giving up on it would leave half an image.
  // The follower starts with the first wait: most writes never wait, and cost no look at the peer.
  const LinkClock::time_point start = LinkClock::now();
  std::optional<PeerFollower> follower;
  for (size_t done = 0;;) {
    const IoResult r =
        link.channel->Write(data + done, length - done, LinkClock::now() + kPeerLook);
    link.Trace(PortDirection::Sent, data + done, r.count);
    done += r.count;
    if (r.status == IoStatus::Done) return static_cast<int32_t>(length);
    if (r.status != IoStatus::TimedOut) {
      link.NoteTrouble(r.status, PortDirection::Sent);
      return 0;
    }
    if (!follower) {
      // What the kernel accepted in the first look was taken from before the follower's count.
      follower.emplace(link, r.count > 0 ? LinkClock::now() : start);
    } else if (!follower->StillThere(r.count)) {
      return 0;
    }
  }
}

// The words a failure of the open carries: the device, when it names one, and why.
std::string OpenFailureWords(const PortOpenFailure& why) {
  return why.device.empty() ? why.reason : why.device + ": " + why.reason;
}

enum class LockFirst { Yes, No };

Result<void, PortOpenError> Refused(State& link, PortOpenError code, PortOpenFailure why) {
  std::string words = OpenFailureWords(why);
  link.lastFailure = std::move(why);
  return Failure<PortOpenError>{code, std::move(words)};
}

}  // namespace

std::optional<double> LineBytesPerSecond(const PortConfig& config) {
  if (config.kind != PortKind::Serial || config.baudOrPort <= 0) return std::nullopt;
  constexpr double kBitsPerByte = 10;  // a start bit, eight data bits, a stop bit
  return config.baudOrPort / kBitsPerByte;
}

milliseconds SerialWriteTimeout(int32_t baud, size_t pieceLength, milliseconds base) {
  const int64_t multiplier = baud > 0 ? 19200 / baud : 0;
  return base + milliseconds(static_cast<int64_t>(pieceLength) * multiplier);
}

namespace {

Result<void, PortOpenError> OpenOn(PortLink& owner, State& link, const PortConfig& config,
                                   milliseconds connectWait, LockFirst lockFirst) {
  owner.Close();
  if (lockFirst == LockFirst::Yes) {
    if (std::optional<PortOpenFailure> busy = HeldByAnotherRun(config, link.devices)) {
      return Refused(link, PortOpenError::Locked, std::move(*busy));
    }
  }
  OpenOutcome out = OpenChannel(config, link.devices, connectWait);
  if (!out.channel) return Refused(link, out.failure, std::move(out.why));
  if (lockFirst == LockFirst::No) {
    // Closing the accepted connection at once sends the printer nothing.
    if (std::optional<PortOpenFailure> busy = HeldByAnotherRun(config, link.devices)) {
      return Refused(link, PortOpenError::Locked, std::move(*busy));
    }
  }
  link.lastFailure.reset();
  link.kind = config.kind;
  link.baud = config.baudOrPort;
  link.channel = std::move(out.channel);
  return {};
}

}  // namespace

PortLink::PortLink(LinkTimings timings, DeviceVariables devices)
    : state_(std::make_unique<PortLinkState>()) {
  state_->timings = timings;
  state_->devices = std::move(devices);
}

PortLink::~PortLink() = default;

Result<void, PortOpenError> PortLink::Open(const PortConfig& config) {
  return OpenOn(*this, *state_, config, state_->timings.connectWait, LockFirst::Yes);
}

Result<void, PortOpenError> PortLink::OpenForScan(const PortConfig& config,
                                                  milliseconds connectWait) {
  return OpenOn(*this, *state_, config, connectWait, LockFirst::No);
}

bool PortLink::OpenWithOneRetry(const PortConfig& config) {
  // A failed open leaves the link closed, so the second attempt starts clean. An operator who asked
  // to stop meanwhile gets no second attempt.
  return Open(config).ok() || (!state_->StopAsked() && Open(config).ok());
}

int32_t PortLink::Write(const void* data, int32_t length) {
  State& link = *state_;
  if (!link.channel || data == nullptr || length <= 0) return 0;
  const auto* bytes = static_cast<const uint8_t*>(data);
  const auto n = static_cast<size_t>(length);
  switch (link.kind) {
    case PortKind::Usb:
      return WriteUsb(link, bytes, n);
    case PortKind::Tcp:
      return WriteTcp(link, bytes, n);
    default:
      return WriteInPieces(link, bytes, n);
  }
}

int32_t PortLink::Read(void* buffer, int32_t capacity) {
  State& link = *state_;
  if (!link.channel || buffer == nullptr || capacity <= 0) return 0;
  auto* bytes = static_cast<uint8_t*>(buffer);
  const auto cap = static_cast<size_t>(capacity);
  const Deadline called = LinkClock::now();
  // A stop asked for ends the wait as though nothing came: the caller finds no reply, and asks
  // whether it was told to stop.
  const int32_t nothing = link.kind == PortKind::Tcp ? -1 : 0;
  if (link.SleepUntilStopped(called + link.timings.readPause)) return nothing;

  const Deadline windowEnd =
      (link.kind == PortKind::Tcp ? LinkClock::now() : called) + link.timings.readWindow;
  for (;;) {
    const Deadline lookEnd =
        link.stopCheck ? std::min(windowEnd, LinkClock::now() + kStopLook) : windowEnd;
    const IoResult r = link.channel->Read(bytes, cap, lookEnd);
    const bool windowPassed = LinkClock::now() >= windowEnd;
    if (r.status == IoStatus::TimedOut && r.count == 0 && !windowPassed) {
      if (link.StopAsked()) return nothing;
      continue;
    }
    link.NoteTrouble(r.status, PortDirection::Received);
    if (link.kind == PortKind::Tcp) {
      link.Trace(PortDirection::Received, bytes, r.count);
      switch (r.status) {
        case IoStatus::Done:
          return static_cast<int32_t>(r.count);
        case IoStatus::Gone:
          return 0;  // the printer closed the connection
        default:
          return -1;
      }
    }
    if (r.count > 0) {
      link.Trace(PortDirection::Received, bytes, r.count);
      return static_cast<int32_t>(r.count);
    }
    if (windowPassed || link.StopAsked()) return 0;
    if (r.status == IoStatus::Failed || r.status == IoStatus::Gone) {
      link.channel->Purge();
      std::this_thread::sleep_for(kReadRetryPause);
    }
  }
}

int32_t PortLink::Drain(const std::function<void(int32_t waiting)>& onWaiting) {
  State& link = *state_;
  if (!link.channel) return 0;
  PeerFollower follower(link, LinkClock::now());
  size_t last = link.channel->Unacknowledged();
  const IoResult r = link.channel->Drain([&](size_t notTaken) {
    if (notTaken != last && onWaiting) onWaiting(static_cast<int32_t>(notTaken));
    last = notTaken;
    return follower.StillThere(0);
  });
  // A wait the follower ended has its ending already: gone or wedged.
  if (r.status != IoStatus::TimedOut) link.NoteTrouble(r.status, PortDirection::Sent);
  return static_cast<int32_t>(r.count);
}

bool PortLink::FinishSending(const std::function<void(int32_t waiting)>& onWaiting) {
  State& link = *state_;
  if (!link.channel) return false;
  const int32_t notTaken = Drain(onWaiting);
  if (link.kind != PortKind::Tcp) return notTaken == 0;
  if (notTaken > 0 || link.ending != PortEnding::Closed) return false;
  // Where acknowledgements are counted, the printer has every byte in its buffer by now, and only
  // a reset while it reads the rest is left to see. Where they are not, its close is the only
  // sign it read them all: it gets as long as a busy printer is waited for.
  const bool counted = link.channel->Acknowledged().has_value();
  const milliseconds wait = counted ? link.timings.endAnswer : link.timings.peer.wedged;
  switch (link.channel->EndSending(LinkClock::now() + wait)) {
    case SendingEnd::Closed:
      link.ending = PortEnding::PrinterClosed;
      return true;
    case SendingEnd::KeptOpen:
      link.ending = counted ? PortEnding::PrinterKeptOpen : PortEnding::NoEndSeen;
      return counted;
    case SendingEnd::Reset:
      link.ending = PortEnding::PeerReset;
      return false;
  }
  return false;
}

int32_t PortLink::Unacknowledged() const {
  return state_->channel ? static_cast<int32_t>(state_->channel->Unacknowledged()) : 0;
}

std::optional<int64_t> PortLink::Acknowledged() const {
  if (!state_->channel) return std::nullopt;
  const std::optional<uint64_t> count = state_->channel->Acknowledged();
  if (!count) return std::nullopt;
  return static_cast<int64_t>(*count);
}

bool PortLink::IsConnection() const {
  return state_->channel && state_->kind == PortKind::Tcp;
}

PortEnding PortLink::EndingSoFar() const {
  return state_->ending;
}

const PortOpenFailure* PortLink::LastOpenFailure() const {
  return state_->lastFailure ? &*state_->lastFailure : nullptr;
}

int32_t PortLink::Close() {
  const std::optional<PortEnding> ended = state_->CloseChannel();
  if (!ended) return 1;
  if (state_->closeTrace) state_->closeTrace(*ended);
  return 0;
}

void PortLink::SetTrace(PortTrace trace) {
  state_->trace = std::move(trace);
}

void PortLink::SetWriteTick(PortWriteTick tick) {
  state_->writeTick = std::move(tick);
}

void PortLink::SetStopCheck(PortStopCheck check) {
  state_->stopCheck = std::move(check);
}

void PortLink::SetBusyNotice(PortBusyNotice notice) {
  state_->busyNotice = std::move(notice);
}

void PortLink::SetCloseTrace(PortCloseTrace trace) {
  state_->closeTrace = std::move(trace);
}

void PortLink::SetDevices(DeviceVariables devices) {
  state_->devices = std::move(devices);
}

const DeviceVariables& PortLink::Devices() const {
  return state_->devices;
}

TraceWithheld::TraceWithheld(PortLink& link) : link_(link), outer_(!link.state_->traceWithheld) {
  link_.state_->traceWithheld = true;
}

TraceWithheld::~TraceWithheld() {
  if (outer_) link_.state_->traceWithheld = false;
}
