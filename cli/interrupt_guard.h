// While a job has print queues moved aside, an interrupt must not end the process before they are
// given back: Ctrl-C and a request to end (SIGINT and SIGTERM; on Windows the console's Ctrl-C and
// Ctrl-Break) only note themselves, a question waiting on the terminal returns at once, and the
// job ends on its ordinary way out, where its ScopedQueueMove gives the queues back.
#pragma once

#include <csignal>
#include <functional>
#include <memory>

class InterruptGuard {
 public:
  InterruptGuard();
  ~InterruptGuard();  // puts back the handlers that were there before
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

  // The signal that arrived while the guard lived (the last one), or 0; for the job to stop at its
  // next step. On Windows Ctrl-C is SIGINT and Ctrl-Break, which a fleet's parent sends its
  // children, SIGTERM.
  static int Caught();
  // How many interrupts came while the guard lived: a second Ctrl-C deserves an answer too.
  static int Count();

  // Runs step with interrupts held back until it returns, so that one cannot cut it in two.
  static void Held(const std::function<void()>& step);

 private:
  struct Previous;  // the handlers that were there before, as the system keeps them
  std::unique_ptr<Previous> previous_;
};

// The handlers' one action: notes signal as the last caught, and one interrupt more.
void NoteInterrupt(int signal);
// Forgets the interrupts noted so far; a new guard starts from none.
void ForgetInterrupts();
