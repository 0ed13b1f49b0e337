// Runs the vantorn-printer-sim executable named by VANTORN_SIM_BIN.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>  // environ

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sim/endpoints.h"
#include "sim/test_bytes.h"

namespace sim {
namespace {

using namespace std::chrono_literals;
using test::Bytes;
using test::Concat;
using test::Frame;

struct Child {
  pid_t pid = -1;
  UniqueFd out;  // its stdout
  UniqueFd err;  // its stderr
};

Child Spawn(const std::vector<std::string>& args) {
  Child child;
  int out[2];
  int err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return child;
  child.out.Reset(out[0]);
  child.err.Reset(err[0]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  if (posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    child.pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  close(err[1]);
  return child;
}

// Everything the descriptor gives until end of file, or a line when untilNewline.
std::string ReadText(int fd, bool untilNewline, std::chrono::milliseconds timeout) {
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!(untilNewline && !text.empty() && text.back() == '\n')) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p = {fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char c[256];
    // One byte at a time for a line, so that nothing after it is taken.
    const ssize_t n = read(fd, c, untilNewline ? 1 : sizeof c);
    if (n <= 0) break;
    text.append(c, static_cast<size_t>(n));
  }
  return text;
}

int WaitExit(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

class SimMainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("VANTORN_SIM_BIN");
    if (bin == nullptr) GTEST_SKIP() << "VANTORN_SIM_BIN is not set";
    bin_ = bin;
  }
  std::string bin_;
};

TEST_F(SimMainTest, ServesUntilSigtermThenSummarisesTheFrames) {
  Child sim = Spawn({bin_, "--tcp", "127.0.0.40", "--reply", "1d4944=4142"});
  ASSERT_GT(sim.pid, 0);
  ASSERT_EQ(ReadText(sim.out.get(), true, 5s), "listening on 127.0.0.40:9100\n");

  UniqueFd client(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(9100);
  inet_pton(AF_INET, "127.0.0.40", &where.sin_addr);
  ASSERT_EQ(connect(client.get(), reinterpret_cast<const sockaddr*>(&where), sizeof where), 0)
      << std::strerror(errno);
  // The reply comes after both frames have been taken, since one connection keeps its order.
  const Bytes sent =
      Concat({Frame(0x64, test::Pattern(327680)), Frame(0x75, {7}, false), {0x1D, 0x49, 0x44}});
  ASSERT_EQ(send(client.get(), sent.data(), sent.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(sent.size()));
  const timeval patience = {5, 0};
  setsockopt(client.get(), SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  char reply[2] = {};
  EXPECT_EQ(recv(client.get(), reply, sizeof reply, MSG_WAITALL), 2);
  EXPECT_EQ(std::string(reply, 2), "AB");

  kill(sim.pid, SIGTERM);
  EXPECT_EQ(ReadText(sim.out.get(), false, 5s),
            "frame mode=0x64 length=327680 checksum=ok\n"
            "frame mode=0x75 length=1 checksum=bad\n");
  EXPECT_EQ(WaitExit(sim.pid), 0);
}

TEST_F(SimMainTest, UsageErrorExitsWithTwo) {
  Child sim = Spawn({bin_, "--tcp", "127.0.0.41", "--pty"});
  ASSERT_GT(sim.pid, 0);
  EXPECT_NE(ReadText(sim.err.get(), false, 5s).find("--tcp"), std::string::npos);
  EXPECT_EQ(WaitExit(sim.pid), 2);
}

}  // namespace
}  // namespace sim
