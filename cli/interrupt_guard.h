// While a job has print queues moved aside, an interrupt must not end the process before they are
// given back: SIGINT and SIGTERM only note themselves, a question waiting on the terminal returns
// at once (EINTR), and the job ends on its ordinary way out, where its ScopedQueueMove gives the
// queues back.
#pragma once

#include <csignal>

class InterruptGuard {
 public:
  InterruptGuard();
  ~InterruptGuard();  // puts back the handlers that were there before
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

  // The signal that arrived while the guard lived (the last one), or 0; for the job to stop at its
  // next step.
  static int Caught();
  // How many interrupts came while the guard lived: a second Ctrl-C deserves an answer too.
  static int Count();

 private:
  struct sigaction previousInt_ {};
  struct sigaction previousTerm_ {};
};
