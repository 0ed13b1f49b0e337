// The contract between the link's rules (port_link.cpp) and each port kind's operating-system
// backend. A backend opens its device and offers raw I/O bounded by deadlines; everything else
// (piece sizes, time-outs, read windows, results) is decided once, in the link. Operating-system
// errors are turned into these results here, at the backend's edge: nothing above sees errno.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "link/peer_watch.h"
#include "link/port_link.h"

using LinkClock = std::chrono::steady_clock;
using Deadline = LinkClock::time_point;

enum class IoStatus {
  Done,      // write: every byte accepted; read: some bytes arrived
  TimedOut,  // the deadline passed first
  Gone,      // the device vanished or the peer hung up (unplugged printer, closed connection)
  Failed,    // any other error of the device
};

// How a peer answered the end of our sending.
enum class SendingEnd {
  Closed,    // it read up to our end and closed its side: it has every byte
  KeptOpen,  // the deadline passed with the connection up and nothing wrong seen
  Reset,     // it reset the connection (or an error is pending): what it acknowledged but had not
             // read is lost
};

struct IoResult {
  size_t count = 0;
  IoStatus status = IoStatus::Done;
};

class Channel {
 public:
  virtual ~Channel() = default;  // closes the device

  // Blocks until all n bytes are accepted by the device, the deadline passes or the device fails;
  // count is what was accepted by then.
  virtual IoResult Write(const uint8_t* data, size_t n, Deadline deadline) = 0;

  // Blocks until some bytes are there (count 1..capacity, Done), the deadline passes (TimedOut),
  // or the device fails; never gathers more than one read.
  virtual IoResult Read(uint8_t* buffer, size_t capacity, Deadline deadline) = 0;

  // Throws away what waits in either direction, after a read error. Optional: not every device
  // has queues to purge.
  virtual void Purge() {}

  // How many of the bytes written so far the peer has not yet taken. A device takes bytes as they
  // are written, so only a connection, whose kernel buffers what the printer has not acknowledged,
  // has any.
  virtual size_t Unacknowledged() { return 0; }

  // How many of the bytes written so far the peer has acknowledged, also once it has reset the
  // connection; nullopt for a device, and where the system cannot say.
  virtual std::optional<uint64_t> Acknowledged() { return std::nullopt; }

  // Waits, sleeping between looks, until the peer has taken every byte written so far. After each
  // look that finds bytes still waiting, keepWaiting hears their count and says whether to go on.
  // Done when all arrived; TimedOut when keepWaiting stopped it; Gone when the peer hung up or
  // reset the connection (a reset empties the kernel's queue, so a count of 0 then says nothing:
  // count is what it had not acknowledged); Failed when the count cannot be read. count: what it
  // had not taken by then.
  virtual IoResult Drain(const std::function<bool(size_t notTaken)>& /*keepWaiting*/) { return {}; }

  // A connection's end once every byte is written: ends our sending in an orderly way (a
  // half-close, as print spoolers end a job on a raw port) and waits until the deadline for the
  // peer's answer. What the peer says meanwhile is read and dropped. A device has nothing to end:
  // Closed at once.
  virtual SendingEnd EndSending(Deadline /*deadline*/) { return SendingEnd::Closed; }

  // What a connection's kernel knows of the peer, to tell a busy printer from a gone one; nullopt
  // for a device, or when the kernel cannot say.
  virtual std::optional<PeerSignals> Peer() { return std::nullopt; }
};

// How often a drain looks at what the peer has not yet acknowledged: soon after a change, since the
// last acknowledgement usually follows closely (half the wait after a look that found bytes
// taken), and less often the longer nothing changes (twice the wait, up to 64 ms), so that a
// printer taking an image at serial speed costs next to no processor time.
inline constexpr std::chrono::milliseconds kDrainFirstLook{1};
inline std::chrono::milliseconds NextDrainLook(std::chrono::milliseconds look, bool tookSome) {
  constexpr std::chrono::milliseconds kLongestLook{64};
  return tookSome ? std::max(kDrainFirstLook, look / 2) : std::min(kLongestLook, look * 2);
}

// The same two failures in the words of every platform: a device another program holds, and one
// that is not there.
inline PortOpenFailure DeviceHeldElsewhere(const std::string& device) {
  return {device, kHeldElsewhereReason, kHeldElsewhereHint};
}
inline PortOpenFailure DeviceNotThere(const std::string& device) {
  return {device, kNoSuchDeviceReason, kNoSuchDeviceHint};
}

// What an open gives: a channel, or the kind of failure and why.
struct OpenOutcome {
  std::unique_ptr<Channel> channel;
  PortOpenError failure = PortOpenError::NoDevice;
  PortOpenFailure why;
};

// Serial: 8N1 at baud; flowControl 1 XON/XOFF on output, 2 hardware handshake, else none.
// Held exclusively; both queues purged.
OpenOutcome OpenSerialChannel(const std::string& device, int32_t baud, int32_t flowControl);

// Parallel: opened as it is, held exclusively.
OpenOutcome OpenParallelChannel(const std::string& device);

// A USB printer-class node, held exclusively.
OpenOutcome OpenUsbChannel(const std::string& device);

// A TCP connection to address:port, waiting at most `wait` for it to be accepted. Fails with
// NotAccepted.
OpenOutcome ConnectTcpChannel(const std::string& address, int32_t port,
                              std::chrono::milliseconds wait);
