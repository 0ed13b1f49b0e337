// A second process's trick against a tool that reads a file more than once: each time the file
// has been read (opened and closed without writing), another file is renamed over its name, so
// a later read gets other bytes than the first.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class FileSwapper {
 public:
  // Watches path (in a folder of the test's own) from now on; replacement is what each swap puts
  // there.
  FileSwapper(std::string path, std::vector<uint8_t> replacement);
  ~FileSwapper();
  FileSwapper(const FileSwapper&) = delete;
  FileSwapper& operator=(const FileSwapper&) = delete;

  // Waits until at least one swap has been made.
  bool WaitForSwap(std::chrono::milliseconds timeout);

 private:
  void Watch();
  void Swap();

  std::string path_;
  std::vector<uint8_t> replacement_;
  int inotify_ = -1;
  int stop_[2] = {-1, -1};
  std::mutex mutex_;
  std::condition_variable swapped_;
  int swaps_ = 0;
  std::thread watcher_;
};

}  // namespace testing_support
