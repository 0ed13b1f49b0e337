// A TCP printer that lets the tool's first connection attempt time out and takes the second: its
// accept queue is full until after the first attempt's 3-second window, so the kernel drops the
// first attempt's requests, and the first connection it then accepts is closed unread.
#pragma once

#include <cstdint>
#include <thread>
#include <vector>

namespace testing_support {

class SecondAttemptListener {
 public:
  // Listens on port 9100 of 127.0.0.last.
  explicit SecondAttemptListener(int last);
  ~SecondAttemptListener();
  SecondAttemptListener(const SecondAttemptListener&) = delete;
  SecondAttemptListener& operator=(const SecondAttemptListener&) = delete;

  // What the accepted connection delivered until the tool closed it.
  std::vector<uint8_t> Received();

 private:
  int listener_ = -1;
  int filler_ = -1;
  std::vector<uint8_t> received_;
  std::thread peer_;
};

}  // namespace testing_support
