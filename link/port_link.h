// The connection to the printer.
//
// Every user fills a PortConfig, opens, exchanges a few bytes or a payload, and closes. A link is
// an object its caller owns (PortLink), with its own time-outs, devices, taps and last open
// failure; at most one port is open on it at a time, and opening closes whatever was still open.
// The Port* functions are the same operations on the one default link of the process, which the
// faces set up at their start (SetPortDevices) and a job uses from whichever one thread runs it.
// Every operation blocks the calling thread; a link is used by one thread at a time.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "link/port_names.h"

#include "link/peer_watch.h"
#include "util/device_variables.h"
#include "util/result.h"

struct PortConfig {
  PortKind kind = PortKind::Serial;  // anything but the four makes PortOpen fail with 1
  int32_t baudOrPort = 0;            // serial: baud rate; TCP: port number
  int32_t dataBits = 8;              // not read: the link always programs 8 data bits
  int32_t parity = 0;                // not read: always no parity
  int32_t stopBits = 0;              // not read: always one stop bit
  int32_t flowControl = 0;           // serial: 0 none, 1 XON/XOFF, 2 hardware handshake
  int32_t spare[2] = {0, 0};         // not read by the link
  // "COM1".."COM256", a serial device's path, "LPT1".."LPT3", a dotted IPv4 address, or "USB"
  char name[256] = {};
};

// The link's waits and time-outs. The defaults are the system's, which every face uses; a test
// that only needs a window to pass gives shorter ones.
struct LinkTimings {
  std::chrono::milliseconds connectWait{3000};  // a TCP connection to be accepted
  std::chrono::milliseconds readPause{200};     // before each read looks
  std::chrono::milliseconds readWindow{3000};   // a read's wait for the first bytes
  // A serial or parallel piece of a write; a serial one also has SerialWriteTimeout's time a byte.
  std::chrono::milliseconds pieceWrite{5000};
  std::chrono::milliseconds usbWrite{5000};  // a USB write
  PeerLimits peer{};                         // when a TCP printer that takes nothing is busy, gone
                                             // or wedged
  // After a TCP transfer's half-close, how long a printer that acknowledged every byte is given to
  // close or reset the connection before it counts as keeping it open. On loopback the simulated
  // printer answers within a millisecond; a printer still working through the 32 KiB its receive
  // buffer held when it acknowledged the last byte needs up to a few seconds, and a reset it sends
  // after that would go unseen.
  std::chrono::milliseconds endAnswer{3000};
};

// Why an open failed; the PortOpen value each stands for in brackets.
enum class PortOpenError {
  // The device cannot be opened or set up (absent, held by another program, settings refused),
  // the name maps to no device of this machine, a variable naming the device is refused, or the
  // kind is none of the four. (1)
  NoDevice,
  // Another run of this tool holds the port, or its lock cannot be taken (util/run_lock.h). (1)
  Locked,
  // TCP: the printer did not accept the connection in time, or refused it. (-1)
  NotAccepted,
};

enum class PortDirection { Sent, Received };
enum class PortEnding {
  Closed,
  PeerHungUp,
  WriteTimedOut,
  PeerGone,
  PeerWedged,
  // How a TCP transfer's end went (PortLink::FinishSending): the printer read up to our end and
  // closed; it kept the connection open through the wait; it reset the connection before reading
  // every byte (at any point of the transfer); where the system cannot count acknowledgements, it
  // neither closed nor reset within the wedge time.
  PrinterClosed,
  PrinterKeptOpen,
  PeerReset,
  NoEndSeen,
};
using PortTrace = std::function<void(PortDirection, const uint8_t* data, size_t length)>;
using PortBusyNotice = std::function<void(std::chrono::milliseconds idle)>;
using PortCloseTrace = std::function<void(PortEnding)>;
using PortWriteTick = std::function<void(int64_t acceptedSoFar)>;
using PortStopCheck = std::function<bool()>;
struct PortLinkState;  // port_link.cpp's

// The link's own words for why an open failed and what fixes it, named so that a window can give
// them in its language; the operating system's reasons come as the system words them.
inline constexpr char kHeldElsewhereReason[] = "in use by another program";
inline constexpr char kHeldElsewhereHint[] = "close the program that holds the port";
inline constexpr char kNoSuchDeviceReason[] = "no such device";
inline constexpr char kNoSuchDeviceHint[] =
    "check the cable and that the port exists on this machine";
inline constexpr char kNotAPortReason[] = "not a port of this machine";
inline constexpr char kNotAPortHint[] = "choose COM1 to COM256 or LPT1 to LPT3";
inline constexpr char kHeldByAnotherRunHint[] = "it keeps the port until it ends";
inline constexpr char kPrinterUnreachedHint[] =
    "check the printer's IP address, that it is switched on and on this network";
inline constexpr char kRefusedPathHint[] =
    "as root, name a device owned by root in a folder only root may change, such as /dev or "
    "/dev/serial/by-id";
inline constexpr char kRefusedVariableHint[] =
    "as root, name a device owned by root in a folder only root may change, such as /dev or "
    "/dev/serial/by-id, or unset the variable";
inline constexpr char kSerialDeviceHint[] =
    "name the serial device itself, such as /dev/ttyUSB0 or its /dev/serial/by-id/ name";

// Why the last open failed, in words a technician can act on. Cleared by a successful open.
struct PortOpenFailure {
  std::string device;  // what the port maps to: "/dev/ttyS0", "/dev/usb/lp0", "127.0.0.2:9100"
  std::string reason;  // the operating system's reason, e.g. "Permission denied"
  std::string hint;    // the usual fix, or empty, e.g. "add the user to group dialout ..."
};

// One link, as its owner holds it: each face owns one, and nothing of it is process-wide.
class PortLink {
 public:
  // devices: where the port names and the USB printers lead (util/device_variables.h); none for
  // this machine's usual devices.
  explicit PortLink(LinkTimings timings = {}, DeviceVariables devices = {});
  // Closes an open port without telling the close trace.
  ~PortLink();
  PortLink(const PortLink&) = delete;
  PortLink& operator=(const PortLink&) = delete;

  // Opens the link. Blocks at most 3 s (TCP connect). Fails with NoDevice when the device cannot
  // be opened or set up (absent, held by another program, settings refused), another run of this
  // tool holds the port or its lock cannot be taken (util/run_lock.h), or the kind is unknown;
  // with NotAccepted when a TCP printer did not accept the connection within 3 s, or refused it.
  // A failure always leaves the link closed; its reason is the words of LastOpenFailure(): its
  // device, when it names one, and why.
  Result<void, PortOpenError> Open(const PortConfig& config);
  // Open for a scan of many addresses: a TCP connection waits at most connectWait to be accepted,
  // and the port's lock is taken only once the connection is (nothing has been sent when a lock
  // held by another run, or one that cannot be taken, closes it again), so that the addresses
  // where nothing listens leave no lock files behind.
  Result<void, PortOpenError> OpenForScan(const PortConfig& config,
                                          std::chrono::milliseconds connectWait);
  // Open, and once more when it fails. True when either attempt opened the link; on false the
  // link is closed.
  bool OpenWithOneRetry(const PortConfig& config);
  // Writes length bytes. Returns:
  //   serial, parallel: the sum written by pieces of at most 1024 bytes; each piece may take at
  //     most 5000 + n x (19200 / baud) ms (parallel: 5000 ms), and a piece that times out is not
  //     retried: the next piece still goes, so a short total is how callers see the time-out.
  //   USB: the count written, or -1 when the write did not finish within 5000 ms or the device
  //     vanished.
  //   TCP: length when the whole buffer was sent, for as long as the printer is there (a busy
  //     printer is waited for; peer_watch.h), else 0.
  //   0 when no link is open, data is null or length is 0.
  int32_t Write(const void* data, int32_t length);
  // Waits 200 ms, then returns what the first non-empty read delivers (1 to capacity bytes).
  //   device links: 0 when nothing arrived within 3000 ms of the call.
  //   TCP: the receive's result: a count, 0 when the printer closed the connection, -1 when
  //     nothing arrived within 3000 ms after the pause, or on error.
  //   0 when no link is open.
  // A stop asked for (SetStopCheck) ends the wait at once with nothing: 0, or -1 on TCP.
  // Never gathers a reply from several reads.
  int32_t Read(void* buffer, int32_t capacity);
  // Waits until the printer has taken every byte written: TCP bytes are in the printer once it
  // has acknowledged them, while the kernel may still hold the tail of an image after every write
  // has returned. It waits, sleeping between looks, for as long as the printer is there (see
  // peer_watch.h: a busy printer is waited for), and tells onWaiting each new count still waiting.
  // Returns the count the printer had not acknowledged when it hung up or was found gone or
  // wedged; 0 when it took all, for device links, and when no link is open.
  int32_t Drain(const std::function<void(int32_t waiting)>& onWaiting = {});
  // After the last write of a payload: Drain, then, on a TCP link, the end of the sending
  // (Channel::EndSending) and the wait for the printer's answer, which the link's ending then names
  // (PrinterClosed, PrinterKeptOpen, PeerReset, NoEndSeen). Success is an orderly close, or, where
  // the system counts acknowledgements, every byte acknowledged and the connection kept open for
  // LinkTimings::endAnswer; a reset at any point is failure. Where the system cannot count them
  // (Wine, Windows before 10 1703), only the printer's close shows it read the whole payload: the
  // wait then lasts the wedge time, and a printer that keeps the connection open through it fails.
  // True when the printer took every byte, as far as the link can tell; a device link took every
  // byte its writes counted. Leaves the link open.
  bool FinishSending(const std::function<void(int32_t waiting)>& onWaiting = {});
  // How many of the bytes written so far the printer has not yet taken: what the kernel still
  // holds for a TCP printer; 0 for device links and when no link is open.
  int32_t Unacknowledged() const;
  // What a TCP printer acknowledged of the bytes written, also after it reset the connection;
  // nullopt for a device link, and where the system cannot count acknowledgements.
  std::optional<int64_t> Acknowledged() const;
  // Whether the open link is a connection (TCP), whose writes return before the printer has the
  // bytes.
  bool IsConnection() const;
  // How the open link would end if it closed now: closed as usual, or after the printer hung up or
  // a write (or drain) timed out (the last of these the link saw while it was open); a TCP printer
  // that takes nothing ends the link as gone or wedged (peer_watch.h). Closed when none is open.
  PortEnding EndingSoFar() const;
  // Nullptr when the last open succeeded or no open has failed yet.
  const PortOpenFailure* LastOpenFailure() const;
  // 0 when a link was closed, 1 when none was open.
  int32_t Close();

  // A tap on every byte the link sends and receives, for traces; data is null for sent bytes a
  // TraceWithheld keeps from the taps: only their count is told.
  void SetTrace(PortTrace trace);
  // Told, while a TCP printer takes nothing of a write or drain but is still there, how long it
  // has taken nothing: a face can say the printer is busy rather than look hung.
  void SetBusyNotice(PortBusyNotice notice);
  // Told at least every 250 ms while a serial or parallel write waits for its device to take a
  // piece, with the bytes the write has had taken so far: a slow line's progress keeps moving.
  void SetWriteTick(PortWriteTick tick);
  // Asked while a read waits (its pause and its window) and before an open's second attempt: once
  // it says true, the read ends at once as though nothing came, and no second attempt is made.
  // Writes are never cut short: a payload under way is finished.
  void SetStopCheck(PortStopCheck check);
  // Called by Close (and so by an open that replaces a link) for a link that was open.
  // Each tap is removed by an empty one.
  void SetCloseTrace(PortCloseTrace trace);

  // Taken at the next open.
  void SetDevices(DeviceVariables devices);
  const DeviceVariables& Devices() const;

 private:
  friend class TraceWithheld;
  std::unique_ptr<PortLinkState> state_;
};

// What a serial line carries at most: baud / 10 bytes a second, at the eight data bits, no parity
// and one stop bit the link programs; nullopt for the other ports, whose rate no setting tells.
std::optional<double> LineBytesPerSecond(const PortConfig& config);

// The longest a serial piece of pieceLength bytes may take at baud: base (the system's 5000 ms),
// plus 19200 / baud ms a byte (whole numbers, so nothing above 19200 baud).
std::chrono::milliseconds SerialWriteTimeout(
    int32_t baud, size_t pieceLength, std::chrono::milliseconds base = LinkTimings{}.pieceWrite);

// While one lives, the taps of link learn how many bytes it sends, never which: for a payload a
// trace must not give away (a font image scrambled with a secret key, whose plain image anyone
// can have).
class TraceWithheld {
 public:
  explicit TraceWithheld(PortLink& link);
  ~TraceWithheld();
  TraceWithheld(const TraceWithheld&) = delete;
  TraceWithheld& operator=(const TraceWithheld&) = delete;

 private:
  PortLink& link_;
  bool outer_;
};
