// A simulated receipt printer on a TCP socket or a pseudo-terminal, for tests and demos.
//
// It records every byte it receives, decodes download frames, answers the commands its profile
// knows, and injects faults on demand. It runs on a thread of its own; the accessors may be
// called from any thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/scramble.h"

namespace sim {

// One command the printer recognises in the bytes outside download frames, and its reply.
struct Exchange {
  std::vector<uint8_t> command;
  std::vector<uint8_t> reply;          // empty: recognised, but nothing is answered
  std::chrono::milliseconds delay{0};  // this reply's own wait, on top of the profile's
};

// How the printer answers the model query.
enum class ModelReplyTiming {
  Prompt,
  // Only after the tool's first read window has passed, so that only its repeated read sees it.
  Late,
};

// What kind of printer is simulated. The identification replies are the printer's side of the
// identification commands; an empty one is never answered.
struct PrinterProfile {
  std::string name = "generic";
  std::vector<Exchange> exchanges;
  std::chrono::milliseconds replyDelay{0};
  std::vector<uint8_t> firstReply;  // to the identify command, e.g. 3B 31 00 20 or 20
  std::vector<uint8_t> modelReply;  // to the model query: the model token and what follows it
  ModelReplyTiming modelReplyTiming = ModelReplyTiming::Prompt;
  std::vector<uint8_t> markerReply;     // to the marker query; holds "Qox" for marked images
  std::vector<uint8_t> lengthReply;     // to the length announcement; 4 bytes let the image follow
  std::vector<uint8_t> bluetoothReply;  // to the Bluetooth state probe: "on" or "off" in quotes
  std::vector<uint8_t> wifiReply;       // to the WiFi module probe: WIFI_INC
};

// Every command the profile answers: its own exchanges, then the identification replies it has.
std::vector<Exchange> ProfileExchanges(const PrinterProfile& profile);

// A printer that answers the identify command with 20 and the model query with token.
PrinterProfile TokenPrinter(std::string_view token);

// The byte counts are totals since Start, over all connections. A printer that has hung up after
// disconnectAfter bytes closes every later connection at once. On a pseudo-terminal, whose slave
// the simulator itself keeps open so that it can never hang up, disconnectAfter stops all reading
// for good instead. XOFF goes out once for each xoffAfter value set.
struct Faults {
  bool silent = false;  // answer nothing
  bool refuse = false;  // TCP: accept no connection at all (connects are refused)
  bool drop = false;    // TCP: close every connection as soon as it is accepted
  bool stall = false;   // stop reading, so that the sender's writes back up and time out
  std::optional<size_t> disconnectAfter;  // hang up once this many bytes have arrived
  std::optional<size_t> xoffAfter;        // send XOFF once this many bytes have arrived ...
  std::chrono::milliseconds xoffHold{0};  // ... and XON this long afterwards
  // Stop reading for good once this many bytes have arrived: the printer has answered who it is
  // and then wedges in the middle of a download.
  std::optional<size_t> stallAfter;
  // Stop reading for busyHold once this many bytes have arrived, then read on: a printer busy
  // writing its flash or printing, whose TCP still answers.
  std::optional<size_t> busyAfter;
  std::chrono::milliseconds busyHold{0};
  // Go away for good once this many bytes have arrived, as a printer unplugged or switched off:
  // TCP hangs up and listens no more; a pseudo-terminal closes both its ends (the other side's
  // holder sees it hang up) and removes ptyLink, as the device node of a USB printer vanishes.
  std::optional<size_t> vanishAfter;
  bool garbleReplies = false;  // every reply goes out with the top bit of each byte flipped
  std::optional<size_t> oversizeReplies;  // every reply padded with filler to this many bytes
};

// A printer that restarts to take what it was sent: after a download frame with a good checksum it
// hangs up, stops listening (a pseudo-terminal: stops reading and drops what arrives) for `away`,
// and comes back answering the model query with `token` when one is given. Without `away` it
// never comes back.
struct Reboot {
  std::optional<std::chrono::milliseconds> away;
  std::optional<std::vector<uint8_t>> token;
};

struct Options {
  // Exactly one transport: a TCP listener on tcpAddress:tcpPort, or a pseudo-terminal.
  std::string tcpAddress;  // e.g. "127.0.0.2"; empty for a pseudo-terminal
  uint16_t tcpPort = 9100;
  std::string ptyLink;  // pseudo-terminal: also make this symlink to its slave, if not empty
  int baud = 0;         // when nonzero, take bytes no faster than a line of 8N1 at this rate
  // TCP: the connection's receive buffer as given to the kernel (which doubles it); 0 for a
  // printer's, PrinterReceiveBuffer(baud).
  int receiveBuffer = 0;
  PrinterProfile profile;
  Faults faults;
  // The font printer's scramble key, if it has one: a scrambled font payload is recognised as
  // one only with it.
  std::optional<FontScrambleKey> scrambleKey;
  std::optional<Reboot> reboot;  // none: the printer never restarts
  // One JSON object a line, if not empty: {"t":<ms since Start>,"event":<name>,...}. The names,
  // with their fields: listening (address and port, or pty), refusing, error (message),
  // connection (number), disconnect (end: "peer closed" when the sender ended the connection in
  // an orderly way, "peer reset" when it reset it, "printer closed" when the printer closed it with
  // nothing unread, "printer reset" when it closed it with bytes unread, which the kernel answers
  // with a reset, and then unread, their count), bytes (count), command (hex), reply (hex), frame
  // (mode, length, checksum_ok, wireless_module (true) for a wireless module's firmware, and saved
  // or save_error), font (after the frame of a font download: family, image, scrambled, slots,
  // differing_slots, glyphs_match; family 0 and no image when no payload of the font catalogue
  // has its size), xoff, xon, vanish, reboot (away_ms, absent when it never comes back). Bytes are
  // lower-case hex digits.
  std::string eventsPath;
  std::string recordPath;  // every received byte, raw, if not empty
  std::string payloadDir;  // each decoded payload as frame-N.bin, if not empty
};

struct DecodedFrame {
  uint8_t mode = 0;
  uint32_t length = 0;      // as announced in the head
  bool checksumOk = false;  // the trailing byte is the XOR of the payload
  std::vector<uint8_t> payload;

  bool operator==(const DecodedFrame&) const = default;
};

class PrinterSim {
 public:
  explicit PrinterSim(Options options);
  ~PrinterSim();  // stops
  PrinterSim(const PrinterSim&) = delete;
  PrinterSim& operator=(const PrinterSim&) = delete;

  // Binds the listener or creates the pseudo-terminal and starts serving. False with a reason
  // when that fails.
  bool Start(std::string* error);
  void Stop();

  // The pseudo-terminal's slave path ("/dev/pts/N"); empty on TCP.
  std::string PtyPath() const;

  // Changes the faults while running (e.g. stop reading half-way through a test).
  void SetFaults(const Faults& faults);

  std::vector<uint8_t> Received() const;
  std::vector<DecodedFrame> Frames() const;
  size_t Connections() const;  // TCP connections accepted so far; pseudo-terminal: 0

  // Block until the condition holds or the timeout passes; true when it holds.
  bool WaitForBytes(size_t count, std::chrono::milliseconds timeout) const;
  bool WaitForFrames(size_t count, std::chrono::milliseconds timeout) const;
  // Pseudo-terminal: until the line takes nothing more from the tool, as once the XOFF the printer
  // sent has stopped a sender that honours it.
  bool WaitForLineHeld(std::chrono::milliseconds timeout) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sim
