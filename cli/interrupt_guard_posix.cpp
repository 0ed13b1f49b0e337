/*
 * Swaps in a handler for SIGINT and SIGTERM that only records the signal, keeping the earlier
 * handlers in the guard until its destructor restores them.
 */
#include "cli/interrupt_guard.h"

#include <signal.h>

struct InterruptGuard::Previous {
  struct sigaction interrupt {};
  struct sigaction terminate {};
};

namespace {

void Note(int signal) {
  NoteInterrupt(signal);
}

}  // namespace

InterruptGuard::InterruptGuard() : previous_(std::make_unique<Previous>()) {
  // Must come before the handlers go in, or it could wipe a signal just noted.
  ForgetInterrupts();
  struct sigaction action {};
  action.sa_handler = Note;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a question on the terminal ends at once (EINTR)
  sigaction(SIGINT, &action, &previous_->interrupt);
  sigaction(SIGTERM, &action, &previous_->terminate);
}

InterruptGuard::~InterruptGuard() {
  sigaction(SIGINT, &previous_->interrupt, nullptr);
  sigaction(SIGTERM, &previous_->terminate, nullptr);
}

void InterruptGuard::Held(const std::function<void()>& step) {
  sigset_t interrupts;
  sigemptyset(&interrupts);
  sigaddset(&interrupts, SIGINT);
  sigaddset(&interrupts, SIGTERM);
  sigset_t previous;
  sigprocmask(SIG_BLOCK, &interrupts, &previous);
  step();
  // A signal held meanwhile is delivered here; restoring the earlier mask keeps nested calls held.
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}
