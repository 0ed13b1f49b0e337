#include "cli/interrupt_guard.h"

namespace {

volatile std::sig_atomic_t caught = 0;
volatile std::sig_atomic_t count = 0;

void Note(int signal) {
  caught = signal;
  count = count + 1;
}

}  // namespace

InterruptGuard::InterruptGuard() {
  caught = 0;
  count = 0;
  struct sigaction action {};
  action.sa_handler = Note;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a question on the terminal ends at once
  sigaction(SIGINT, &action, &previousInt_);
  sigaction(SIGTERM, &action, &previousTerm_);
}

InterruptGuard::~InterruptGuard() {
  sigaction(SIGINT, &previousInt_, nullptr);
  sigaction(SIGTERM, &previousTerm_, nullptr);
}

int InterruptGuard::Caught() {
  return caught;
}

int InterruptGuard::Count() {
  return count;
}
