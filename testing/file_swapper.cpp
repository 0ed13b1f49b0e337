#include "testing/file_swapper.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace testing_support {

FileSwapper::FileSwapper(std::string path, std::vector<uint8_t> replacement)
    : path_(std::move(path)), replacement_(std::move(replacement)) {
  inotify_ = inotify_init1(IN_CLOEXEC);
  // The folder is watched, not the file: each swap puts another file under the name.
  const std::string folder = std::filesystem::path(path_).parent_path().string();
  if (inotify_ < 0 || inotify_add_watch(inotify_, folder.c_str(), IN_CLOSE_NOWRITE) < 0 ||
      pipe2(stop_, O_CLOEXEC) != 0) {
    std::perror("FileSwapper");
    return;
  }
  watcher_ = std::thread([this] { Watch(); });
}

FileSwapper::~FileSwapper() {
  if (watcher_.joinable()) {
    (void)write(stop_[1], "x", 1);
    watcher_.join();
  }
  for (const int fd : {inotify_, stop_[0], stop_[1]}) {
    if (fd >= 0) close(fd);
  }
}

bool FileSwapper::WaitForSwap(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return swapped_.wait_for(lock, timeout, [this] { return swaps_ > 0; });
}

void FileSwapper::Watch() {
  const std::string name = std::filesystem::path(path_).filename().string();
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    pollfd fds[] = {{inotify_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) != 0) return;
    const ssize_t got = read(inotify_, buffer, sizeof buffer);
    if (got <= 0) return;
    bool read = false;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->len > 0 && name == event->name) read = true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
    if (read) Swap();
  }
}

void FileSwapper::Swap() {
  // Written under a name the watch ignores, then renamed: the file under the name is never seen
  // half written. The swap's own read-free writes raise no IN_CLOSE_NOWRITE.
  const std::string next = path_ + ".next";
  std::ofstream(next, std::ios::binary)
      .write(reinterpret_cast<const char*>(replacement_.data()),
             static_cast<std::streamsize>(replacement_.size()));
  std::filesystem::rename(next, path_);
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++swaps_;
  }
  swapped_.notify_all();
}

}  // namespace testing_support
