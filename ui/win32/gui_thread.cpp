/*
 * Hands closures to a window's thread through two messages: a blocking send that borrows the
 * caller's closure, and a queued post whose heap copy the receiver deletes.
 */
#include "ui/win32/gui_thread.h"

#include <memory>

void GuiThread::Attach(HWND window) {
  window_ = window;
  threadId_ = window != nullptr ? GetWindowThreadProcessId(window, nullptr) : 0;
}

bool GuiThread::Here() const {
  return window_ == nullptr || GetCurrentThreadId() == threadId_;
}

void GuiThread::Run(const std::function<void()>& call) const {
  if (Here()) {
    call();
    return;
  }
  SendMessageW(window_, kRunOnGuiThread, 0, reinterpret_cast<LPARAM>(&call));
}

void GuiThread::Post(std::function<void()> call) const {
  if (Here()) {
    call();
    return;
  }
  PostToGuiThread(window_, std::move(call));
}

void PostToGuiThread(HWND window, std::function<void()> call) {
  auto owned = std::make_unique<std::function<void()>>(std::move(call));
  // The message owns the closure only once it is queued; if posting fails, owned still deletes it
  // and the call never runs.
  if (PostMessageW(window, kPostedToGuiThread, 0, reinterpret_cast<LPARAM>(owned.get())))
    (void)owned.release();
}

bool ServeGuiThreadCall(UINT message, LPARAM lParam) {
  if (message == kRunOnGuiThread) {
    (*reinterpret_cast<const std::function<void()>*>(lParam))();
    return true;
  }
  if (message == kPostedToGuiThread) {
    // Taken back into a unique_ptr before the call, so the closure is freed even if it throws.
    const std::unique_ptr<std::function<void()>> call(
        reinterpret_cast<std::function<void()>*>(lParam));
    (*call)();
    return true;
  }
  return false;
}
