// The print queues a run has taken from a port around a download: moved aside (held, for the USB
// printer), remembered with what it takes to give each back, and given back on every way out of
// the scope that took them: a return, an exception, or a job ending early because it was
// interrupted. Should the process die in between, the journal kept while they are away lets the
// next start give them back.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/window_host.h"
#include "link/port_link.h"
#include "spooler/print_queues.h"
#include "spooler/queue_journal.h"

// The queues moved away from one port, and their journal; what the spooler has to say goes to the
// host's Diagnostic. A port is where link's devices lead (util/device_variables.h). It gives them
// back when it ends.
class MovedQueues {
 public:
  // The most queues taken from one port; each one past them stays on its port, with a note.
  static constexpr size_t kCapacity = 256;
  static constexpr std::chrono::milliseconds kPause{3000};

  MovedQueues(WindowHost& host, const PortLink& link) : host_(host), link_(link) {}
  ~MovedQueues() { GiveBack(); }
  MovedQueues(const MovedQueues&) = delete;
  MovedQueues& operator=(const MovedQueues&) = delete;

  // Gives back what it holds, then takes the port for this run (a port another run of ours holds
  // moves nothing and says so), gives back the queues a run that ended left away from it, and
  // remembers every local queue that prints to winPort (a port list entry with ':' appended;
  // "TCP/IP:" has none), journals them, stops each so that its jobs wait, moves it to "FILE:" (a
  // queue of the USB printer keeps its device) and then waits pause, only when something moved.
  // A spooler that cannot be reached, a machine without the CUPS client library, or a journal
  // that cannot be written moves nothing, and the host's Diagnostic says so.
  void Move(const std::string& winPort, std::chrono::milliseconds pause = kPause);
  // Gives each queue back the device it had, started again unless it was stopped before, settles
  // the journal and forgets them; every queue is tried.
  void GiveBack();

  // In the spooler's order.
  std::span<const MovedQueue> queues() const { return queues_; }

 private:
  WindowHost& host_;
  const PortLink& link_;
  std::vector<MovedQueue> queues_;
  std::optional<QueueJournal> journal_;  // locked while queues are away
};

// The queues moved off winPort for one scope, given back when the scope ends.
class ScopedQueueMove {
 public:
  ScopedQueueMove(MovedQueues& queues, const std::string& winPort,
                  std::chrono::milliseconds pause = MovedQueues::kPause);
  ~ScopedQueueMove();
  ScopedQueueMove(const ScopedQueueMove&) = delete;
  ScopedQueueMove& operator=(const ScopedQueueMove&) = delete;

 private:
  MovedQueues& queues_;
};

// The queues a download on the port portItem names holds for its scope: a serial or parallel
// port's, and the USB printer's own, since the print system's usb backend would take the printer
// from under the download for a receipt printed meanwhile. No local queue prints to TCP/IP.
std::optional<ScopedQueueMove> HoldQueuesFor(MovedQueues& queues, const std::string& portItem);
