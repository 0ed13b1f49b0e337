// A TCP printer that lets the tool's first connection attempt time out and takes the second: its
// accept queue is full, so the kernel drops the first attempt's requests, until it sees a second
// socket connecting to it (this network's socket table); the first connection it then accepts is
// closed unread.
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
