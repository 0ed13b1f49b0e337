#include "testing/second_attempt_listener.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace testing_support {

namespace {

using Clock = std::chrono::steady_clock;

// Far beyond both attempts' connect windows: a tool that never comes ends the wait, not the test.
constexpr std::chrono::seconds kGiveUp{20};

// The kernel's inode of the socket now trying to connect to peer ("0500007F:238C", as
// /proc/net/tcp writes an address), if one is: its SYN_SENT entry in this network's table.
std::optional<unsigned long> ConnectingTo(const std::string& peer) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
    unsigned long inode = 0;
    fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
        timeout >> inode;
    if (fields && remote == peer && state == "02") return inode;
  }
  return std::nullopt;
}

// Until a socket other than the one that tried first is connecting to peer: the tool's first
// attempt has given up and its second has begun. False when that does not happen in time.
bool WaitForSecondAttempt(const std::string& peer) {
  const Clock::time_point end = Clock::now() + kGiveUp;
  std::optional<unsigned long> first;
  while (Clock::now() < end) {
    if (const std::optional<unsigned long> now = ConnectingTo(peer)) {
      if (!first) first = now;
      if (*now != *first) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

}  // namespace

SecondAttemptListener::SecondAttemptListener(int last) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  EXPECT_GE(listener_, 0);
  const int one = 1;
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(9100);
  address.sin_addr.s_addr = htonl(0x7F000000u | static_cast<uint32_t>(last));
  EXPECT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(listen(listener_, 0), 0);
  filler_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  EXPECT_EQ(connect(filler_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The kernel writes the address as the bytes of its network order read as one number.
  char peer[16];
  (void)std::snprintf(peer, sizeof peer, "%08X:%04X", address.sin_addr.s_addr, 9100u);
  peer_ = std::thread([this, peerText = std::string(peer)] {
    // The queue stays full, and so the first attempt unanswered, until the second has begun.
    if (!WaitForSecondAttempt(peerText)) return;
    close(accept(listener_, nullptr, nullptr));
    pollfd waiting{listener_, POLLIN, 0};
    if (poll(&waiting, 1, static_cast<int>(std::chrono::milliseconds(kGiveUp).count())) != 1) {
      return;
    }
    const int connection = accept(listener_, nullptr, nullptr);
    uint8_t buffer[4096];
    for (ssize_t n; (n = read(connection, buffer, sizeof buffer)) > 0;) {
      received_.insert(received_.end(), buffer, buffer + n);
    }
    close(connection);
  });
}

SecondAttemptListener::~SecondAttemptListener() {
  if (peer_.joinable()) peer_.join();
  close(filler_);
  close(listener_);
}

std::vector<uint8_t> SecondAttemptListener::Received() {
  if (peer_.joinable()) peer_.join();
  return received_;
}

}  // namespace testing_support
