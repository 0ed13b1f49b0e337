// `vantorn pattern` run as a process against the simulated printer on loopback TCP.
// Addresses: 127.0.0.193, 127.0.0.194 (testing/loopback.h).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "printer/printer_commands.h"
#include "sim/printer_sim.h"
#include "testing/child_process.h"
#include "testing/programs.h"
#include "testing/started_printer.h"

namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using testing_support::ChildProcess;
using testing_support::kVantornBin;

// The first run must deliver every byte it reports; the second meets a printer that refuses the
// connection.
TEST(PatternCommand, PrintsWithTheChosenClosingAndFailsWhenThePortDoesNotOpen) {
  sim::Options options;
  options.tcpAddress = "127.0.0.193";
  auto printer = testing_support::StartedPrinter(std::move(options));
  ChildProcess run(
      {kVantornBin, "--port", "tcp/ip", "--ip", "127.0.0.193", "--json", "--no-self", "pattern"});
  ASSERT_EQ(run.Finish(15s), 0) << run.err();
  EXPECT_THAT(run.out(), HasSubstr(R"("printed":true,"closing":"cut","bytes":142)"));
  // The command may exit before the simulator has read everything, so the bytes are awaited before
  // they are compared.
  ASSERT_TRUE(printer->WaitForBytes(142, 5s));
  const std::vector<uint8_t> received = printer->Received();
  // Exactly the reported count: nothing may follow the pattern.
  EXPECT_EQ(received.size(), 142u);
  // Compared backwards from the last byte, because the closing command must end the job; --no-self
  // chose the cut over the self-test menu.
  EXPECT_TRUE(std::equal(printer_wire::kPatternCut.rbegin(), printer_wire::kPatternCut.rend(),
                         received.rbegin()));

  sim::Options refusing;
  refusing.tcpAddress = "127.0.0.194";
  refusing.faults.refuse = true;
  auto absent = testing_support::StartedPrinter(std::move(refusing));
  ChildProcess failed({kVantornBin, "--port", "TCP/IP", "--ip", "127.0.0.194", "pattern"});
  // A port that does not open is a failed job, status 1, not a usage error.
  EXPECT_EQ(failed.Finish(15s), 1);
  EXPECT_THAT(failed.err(), HasSubstr("Communication port is unable to connect."));
  EXPECT_TRUE(absent->Received().empty());
}

}  // namespace
