// The window's wait cursor for the length of a scope, so that every way out of a job ends it.
#pragma once

#include "engine/window_host.h"

class WaitCursor {
 public:
  explicit WaitCursor(WindowHost& host) : host_(host) { host_.BeginWaitCursor(); }
  ~WaitCursor() { host_.EndWaitCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  WindowHost& host_;
};
