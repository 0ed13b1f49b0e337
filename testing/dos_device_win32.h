// DOS device names a Windows test defines for itself (under Wine too), leading to the null
// device, and the turn that keeps the tests that define them apart. Include it after the project's
// other headers, as util/win32.h.
#pragma once

#include "util/win32.h"

namespace testing_support {

inline constexpr char kNullDevice[] = "\\Device\\Null";

// DOS device names are the whole session's and the tests run as parallel processes: a test that
// defines one holds this turn from its start to its end, its checks of the name's absence included.
class DosDeviceTurn {
 public:
  DosDeviceTurn() : mutex_(CreateMutexA(nullptr, FALSE, "Local\\vantorn-test-dos-devices")) {
    if (mutex_ != nullptr) WaitForSingleObject(mutex_, INFINITE);
  }
  ~DosDeviceTurn() {
    if (mutex_ != nullptr) {
      ReleaseMutex(mutex_);
      CloseHandle(mutex_);
    }
  }
  DosDeviceTurn(const DosDeviceTurn&) = delete;
  DosDeviceTurn& operator=(const DosDeviceTurn&) = delete;

 private:
  HANDLE mutex_;
};

// A DOS device name leading to the null device while it lives.
class DosDevice {
 public:
  explicit DosDevice(const char* name) : name_(name) {
    defined_ = DefineDosDeviceA(DDD_RAW_TARGET_PATH, name_, kNullDevice) != 0;
  }
  ~DosDevice() {
    if (defined_) {
      DefineDosDeviceA(DDD_RAW_TARGET_PATH | DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE,
                       name_, kNullDevice);
    }
  }
  DosDevice(const DosDevice&) = delete;
  DosDevice& operator=(const DosDevice&) = delete;
  bool defined() const { return defined_; }

 private:
  const char* name_;
  bool defined_ = false;
};

}  // namespace testing_support
