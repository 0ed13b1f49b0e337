#include "testing/second_attempt_listener.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace testing_support {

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
  peer_ = std::thread([this] {
    // After the first attempt's 3-second connect window, before the second attempt's retry.
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    close(accept(listener_, nullptr, nullptr));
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
