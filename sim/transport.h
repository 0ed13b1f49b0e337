// Where the simulated printer meets its peer: a TCP listener with one connection at a time, or a
// pseudo-terminal. The printer's logic (sim/printer_sim.cpp) sees only this interface; what
// differs between the two lives behind it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "sim/event_log.h"

namespace sim {

struct Options;

class Transport {
 public:
  virtual ~Transport() = default;

  // Whether the options name an endpoint that can be opened at all; false with a reason.
  virtual bool Check(std::string* error) const = 0;
  // Listens (TCP, unless refusing) or creates the pseudo-terminal and its link, and writes the
  // "listening" event. False with a reason.
  virtual bool Open(bool refuse, std::string* error) = 0;
  virtual void Close() = 0;

  // The fewest bytes a paced reader takes at a time.
  virtual size_t ReadBatch() const = 0;
  // The pseudo-terminal's slave path; empty on TCP.
  virtual std::string PtyPath() const = 0;
  // Pseudo-terminal: whether the line takes nothing more from the tool's side, as when an XOFF it
  // honours holds it (or the printer's side is full); always false on TCP. Any thread may ask.
  virtual bool LineHeld() const = 0;

  // TCP: listens while listen holds and stops (a "refusing" event) while it does not. A listen
  // that fails (an "error" event) is tried again only for another version of the faults.
  virtual void KeepListening(bool listen, uint64_t version) = 0;
  // The listener to poll for a connection; -1 while none is taken.
  virtual int ListenerFd() const = 0;
  // Takes the waiting connection, its receive buffer the stalled size from the start when
  // stalled. False when there was none.
  virtual bool Accept(bool stalled) = 0;
  // TCP: the connection's receive buffer shrinks while the printer does not read, so that the
  // sender backs up after a few kilobytes.
  virtual void SetStalled(bool stalled) = 0;

  // Whether there is a peer to send to.
  virtual bool HasPeer() const = 0;
  // The descriptor to poll for the peer's bytes; -1 when there is no peer or it is read no more.
  virtual int ReadFd() const = 0;
  bool Reading() const { return ReadFd() >= 0; }
  virtual ssize_t Read(uint8_t* buffer, size_t size) = 0;
  // Never blocks: what does not fit is dropped, as a printer's full output buffer would.
  virtual void Write(const uint8_t* data, size_t size) = 0;

  // Ends the peer's side: the bytes the connection held unread when it closed (the kernel then
  // resets the connection, where it closes it in an orderly way when none were), or nullopt when
  // no connection closed: a pseudo-terminal, whose slave the simulator holds open, cannot hang up
  // and stops reading instead.
  virtual std::optional<size_t> HangUp() = 0;
  // The printer restarts: it listens no more until it is back, and its connection closes (as
  // HangUp, nullopt when there was none).
  virtual std::optional<size_t> Leave() = 0;
  // Back from a restart: a pseudo-terminal listens again at once (the event); TCP does in
  // KeepListening.
  virtual void Back() = 0;
  // Gone for good, as a printer unplugged: TCP hangs up (as HangUp) and listens no more; a
  // pseudo-terminal removes its link first, then closes both its ends (nullopt).
  virtual std::optional<size_t> Vanish() = 0;
};

// The transport the options choose: TCP when they name an address, else a pseudo-terminal.
std::unique_ptr<Transport> MakeTransport(const Options& options, EventLog& events);

}  // namespace sim
