// Runs the vantorn-printer-sim executable as a demo or an integrator would.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "sim/endpoints.h"
#include "sim/test_bytes.h"
#include "testing/child_process.h"
#include "testing/programs.h"

namespace sim {
namespace {

using namespace std::chrono_literals;
using test::Bytes;
using test::Concat;
using test::Frame;
using testing_support::ChildProcess;
using testing_support::kSimBin;

TEST(SimMain, ServesUntilSigtermThenSummarisesTheFrames) {
  ChildProcess sim({kSimBin, "--tcp", "127.0.0.40", "--reply", "1d4944=4142"});
  ASSERT_TRUE(sim.started());
  ASSERT_EQ(sim.ReadLine(5s), "listening on 127.0.0.40:9100\n");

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

  sim.Signal(SIGTERM);
  EXPECT_EQ(sim.Finish(5s), 0);
  EXPECT_EQ(sim.out(),
            "frame mode=0x64 length=327680 checksum=ok\n"
            "frame mode=0x75 length=1 checksum=bad font=unknown\n");
}

TEST(SimMain, UsageErrorExitsWithTwo) {
  ChildProcess sim({kSimBin, "--tcp", "127.0.0.41", "--pty"});
  ASSERT_TRUE(sim.started());
  EXPECT_EQ(sim.Finish(5s), 2);
  EXPECT_NE(sim.err().find("--tcp"), std::string::npos);
}

// --help is a request, not a mistake: the image tool answers it on standard output with 0, and a
// wrong command line still with 2 and the usage on standard error.
TEST(MakeImage, HelpIsNoUsageError) {
  ChildProcess help({testing_support::kMakeImageBin, "--help"});
  EXPECT_EQ(help.Finish(5s), 0);
  EXPECT_EQ(help.out().rfind("usage: vantorn-make-image TAG OUT", 0), 0u) << help.out();
  EXPECT_NE(help.out().find("  --help"), std::string::npos);
  EXPECT_EQ(help.err(), "");
  ChildProcess wrong({testing_support::kMakeImageBin, "_W66J"});
  EXPECT_EQ(wrong.Finish(5s), 2);
  EXPECT_EQ(wrong.out(), "");
  EXPECT_EQ(wrong.err().rfind("usage: vantorn-make-image TAG OUT", 0), 0u) << wrong.err();
}

}  // namespace
}  // namespace sim
