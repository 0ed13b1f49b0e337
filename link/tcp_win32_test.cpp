// The Winsock connection, against a listener of the test's own on port 9100. Each test has an
// address of its own (127.0.0.25 to 127.0.0.27), since the tests run side by side in one network:
// the Windows tests' own namespace (scripts/test.sh), apart from the Linux tests' addresses.
#include <winsock2.h>

#include <ws2tcpip.h>

#include "util/win32.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "link/channel.h"

namespace {

using std::chrono::milliseconds;

constexpr const char* kNobodyListens = "127.0.0.25";
constexpr const char* kNeverAccepts = "127.0.0.26";
constexpr const char* kAccepts = "127.0.0.27";
constexpr int32_t kPort = 9100;
constexpr const char* kHint =
    "check the printer's IP address, that it is switched on and on this network";

class TcpChannel : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &winsock_), 0); }
  void TearDown() override { WSACleanup(); }

 private:
  WSADATA winsock_{};
};

// A printer's port that accepts connections but does nothing of its own.
class Listener {
 public:
  Listener(const char* where, int backlog) : socket_(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)) {
    // A connection the test closed first may still hold the address for a while.
    const BOOL reuse = TRUE;
    setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&reuse),
               sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kPort);
    inet_pton(AF_INET, where, &address.sin_addr);
    listening_ = bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                 listen(socket_, backlog) == 0;
  }
  ~Listener() { closesocket(socket_); }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  bool Listening() const { return listening_; }
  SOCKET Accept() { return accept(socket_, nullptr, nullptr); }

 private:
  SOCKET socket_;
  bool listening_ = false;
};

Deadline In(milliseconds wait) {
  return LinkClock::now() + wait;
}

TEST_F(TcpChannel, AFailedConnectionSaysWhyInTheLinuxLinksWords) {
  const struct {
    const char* address;
    const char* reason;
    const char* hint;
  } cases[] = {
      {kNobodyListens, "Connection refused", kHint},  // nothing listens there
      {"127.0.0.256", "not an IPv4 address", ""},
      {"printer", "not an IPv4 address", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    const OpenOutcome out = ConnectTcpChannel(c.address, kPort, milliseconds(3000));
    EXPECT_EQ(out.channel, nullptr);
    EXPECT_EQ(out.failure, PortOpenError::NotAccepted);
    EXPECT_EQ(out.why.device, std::string(c.address) + ":9100");
    EXPECT_EQ(out.why.reason, c.reason);
    EXPECT_EQ(out.why.hint, c.hint);
  }
}

TEST_F(TcpChannel, APrinterThatDoesNotAcceptInTimeFailsAsNoAnswer) {
  // The listener never accepts: once its queue is full, Linux's kernel (under Wine) leaves further
  // attempts unanswered, as a printer that is not there does.
  Listener listener(kNeverAccepts, 1);
  ASSERT_TRUE(listener.Listening());
  std::vector<std::unique_ptr<Channel>> queued;
  OpenOutcome out;
  for (int attempt = 0; attempt < 16; ++attempt) {
    out = ConnectTcpChannel(kNeverAccepts, kPort, milliseconds(300));
    if (!out.channel) break;
    queued.push_back(std::move(out.channel));
  }
  ASSERT_EQ(out.channel, nullptr) << "the listener's queue never filled";
  EXPECT_EQ(out.failure, PortOpenError::NotAccepted);
  EXPECT_EQ(out.why.reason, "no answer within 300 ms");
  EXPECT_EQ(out.why.hint, kHint);
}

TEST_F(TcpChannel, BytesGoBothWaysAndAReadEndsAtItsDeadlineOrTheHangUp) {
  Listener listener(kAccepts, 1);
  ASSERT_TRUE(listener.Listening());
  OpenOutcome out = ConnectTcpChannel(kAccepts, kPort, milliseconds(3000));
  ASSERT_NE(out.channel, nullptr) << out.why.reason;
  Channel& channel = *out.channel;
  const SOCKET printer = listener.Accept();
  ASSERT_NE(printer, INVALID_SOCKET);

  // More than one segment, so that the write and the printer's reads do not line up.
  std::vector<uint8_t> image(100000);
  std::iota(image.begin(), image.end(), uint8_t{0});
  std::vector<uint8_t> received;
  std::thread echo([&] {
    char buffer[4096];
    while (received.size() < image.size()) {
      const int got = recv(printer, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      received.insert(received.end(), buffer, buffer + got);
    }
    send(printer, "ACK", 3, 0);
  });
  const IoResult written = channel.Write(image.data(), image.size(), In(milliseconds(10000)));
  echo.join();
  EXPECT_EQ(written.status, IoStatus::Done);
  EXPECT_EQ(written.count, image.size());
  EXPECT_EQ(received, image);

  uint8_t reply[16] = {};
  const IoResult answered = channel.Read(reply, sizeof reply, In(milliseconds(3000)));
  EXPECT_EQ(answered.status, IoStatus::Done);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(reply), answered.count), "ACK");
  // The printer has read every byte, so nothing can be waiting for it, whether or not this
  // system's Winsock can tell.
  EXPECT_EQ(channel.Drain([](size_t) { return true; }).count, 0u);
  EXPECT_EQ(channel.Unacknowledged(), 0u);

  const IoResult silence = channel.Read(reply, sizeof reply, In(milliseconds(100)));
  EXPECT_EQ(silence.status, IoStatus::TimedOut);
  EXPECT_EQ(silence.count, 0u);

  closesocket(printer);
  const IoResult hungUp = channel.Read(reply, sizeof reply, In(milliseconds(3000)));
  EXPECT_EQ(hungUp.status, IoStatus::Gone);
  EXPECT_EQ(hungUp.count, 0u);
}

}  // namespace
