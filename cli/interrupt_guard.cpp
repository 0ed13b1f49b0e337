#include "cli/interrupt_guard.h"

#include <atomic>

namespace {

// Lock-free, so that a signal handler may write them; on Windows the console's handler runs on a
// thread of its own.
std::atomic<int> caught{0};
std::atomic<int> count{0};
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

void NoteInterrupt(int signal) {
  caught = signal;
  count.fetch_add(1);
}

void ForgetInterrupts() {
  caught = 0;
  count = 0;
}

int InterruptGuard::Caught() {
  return caught;
}

int InterruptGuard::Count() {
  return count;
}
