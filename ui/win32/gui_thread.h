// Calls from a job's thread into the window, run on the thread that owns the window: only that
// thread may touch its controls and own its message boxes. The main dialog's procedure serves the
// messages below with ServeGuiThreadCall.
#pragma once

#include "util/win32.h"

#include <functional>

// lParam: a std::function<void()> to run, owned by the sender, which waits for it.
inline constexpr UINT kRunOnGuiThread = WM_APP + 1;
// lParam: a std::function<void()> to run and delete; nobody waits for it.
inline constexpr UINT kPostedToGuiThread = WM_APP + 2;

class GuiThread {
 public:
  // window: the window whose procedure serves the calls; its thread is the GUI thread.
  void Attach(HWND window);
  HWND window() const { return window_; }
  bool Here() const;

  // Runs call on the GUI thread and returns once it has run there, with the GUI thread's message
  // loop (and the message boxes it shows meanwhile) going on. From the GUI thread itself, or
  // without a window, it runs at once.
  void Run(const std::function<void()>& call) const;
  // Runs call on the GUI thread after the calls before it, without waiting for it: the progress
  // of each block does not hold the transfer up while the window paints.
  void Post(std::function<void()> call) const;

 private:
  HWND window_ = nullptr;
  DWORD threadId_ = 0;
};

// Queues call for window's thread, to run after the messages before it, even from that thread.
void PostToGuiThread(HWND window, std::function<void()> call);

// Runs the call message carries, if it is one of the messages above: true when it was.
bool ServeGuiThreadCall(UINT message, LPARAM lParam);
