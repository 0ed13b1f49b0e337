// The pattern print job, with the simulated printer on loopback TCP and on a
// pseudo-terminal standing in for a serial port. Addresses: 127.0.0.190 - 127.0.0.194
// (testing/loopback.h).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "jobs/pattern_print.h"
#include "link/port_link.h"
#include "printer/printer_commands.h"
#include "sim/printer_sim.h"
#include "testing/job_bench.h"
#include "testing/recording_host.h"
#include "testing/scoped_env.h"
#include "testing/second_attempt_listener.h"
#include "testing/started_printer.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

Bytes Expected(bool self) {
  Bytes bytes(printer_wire::kPattern.begin(), printer_wire::kPattern.end());
  if (self) {
    bytes.insert(bytes.end(), printer_wire::kPatternSelfMenu.begin(),
                 printer_wire::kPatternSelfMenu.end());
  } else {
    bytes.insert(bytes.end(), printer_wire::kPatternCut.begin(), printer_wire::kPatternCut.end());
  }
  return bytes;
}

class PatternPrint : public ::testing::Test {
 protected:
  void SelectTcp(int last) {
    bench_.port.port = "TCP/IP";
    bench_.port.address = 0x7F000000u | static_cast<uint32_t>(last);
  }
  std::unique_ptr<sim::PrinterSim> OnTcp(int last, sim::Faults faults = {}) {
    sim::Options options;
    options.tcpAddress = "127.0.0." + std::to_string(last);
    options.faults = faults;
    SelectTcp(last);
    return testing_support::StartedPrinter(std::move(options));
  }
  std::unique_ptr<sim::PrinterSim> OnCom3() {
    com3_.reset();
    auto printer = testing_support::StartedPrinter(sim::Options{});
    com3_ =
        std::make_unique<testing_support::ScopedEnv>("VANTORN_COM3", printer->PtyPath().c_str());
    bench_.port.port = "COM3";
    return printer;
  }

  // The job, with the closing the window's check box chooses: whether it printed.
  bool PrintPattern() {
    JobWindow window = bench_.Window();
    return RunPatternJob({bench_.port, selfMenu_}, bench_.Link(), window).printed;
  }

  testing_support::JobBench bench_;
  RecordingHost& host_ = bench_.host;
  bool selfMenu_ = true;
  std::unique_ptr<testing_support::ScopedEnv> com3_;
};

// 138 bytes of pattern, then the self-test menu (145 in all) or the cut (142), over a network
// printer and a serial line alike; nothing is shown.
TEST_F(PatternPrint, SendsThePatternAndTheClosingTheCheckBoxChooses) {
  for (bool serial : {false, true}) {
    for (bool self : {true, false}) {
      SCOPED_TRACE(std::string(serial ? "serial" : "tcp") + (self ? " self" : " cut"));
      auto printer = serial ? OnCom3() : OnTcp(190);
      selfMenu_ = self;
      EXPECT_TRUE(PrintPattern());
      const Bytes expected = Expected(self);
      ASSERT_TRUE(printer->WaitForBytes(expected.size(), 5s));
      EXPECT_EQ(printer->Received(), expected);
      EXPECT_TRUE(host_.messages.empty());
    }
  }
  EXPECT_EQ(Expected(true).size(), 145u);
  EXPECT_EQ(Expected(false).size(), 142u);
}

// The pattern goes out without flow control, whatever the hidden list says: a printer that
// never raises its handshake line still prints it.
TEST_F(PatternPrint, SerialLineIsOpenedWithoutFlowControl) {
  auto printer = OnCom3();
  const int fd = open(printer->PtyPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  termios line{};
  ASSERT_EQ(tcgetattr(fd, &line), 0);
  line.c_cflag |= CRTSCTS;
  line.c_iflag |= IXON | IXOFF;
  ASSERT_EQ(tcsetattr(fd, TCSANOW, &line), 0);
  bench_.port.flowControl = 2;  // "XON/OFF"
  EXPECT_TRUE(PrintPattern());
  ASSERT_EQ(tcgetattr(fd, &line), 0);
  close(fd);
  EXPECT_EQ(line.c_cflag & CRTSCTS, 0u);
  EXPECT_EQ(line.c_iflag & (IXON | IXOFF), 0u);
}

TEST_F(PatternPrint, PortThatOpensAtTheSecondAttemptPrintsWithoutAMessage) {
  testing_support::SecondAttemptListener printer(191);
  SelectTcp(191);
  selfMenu_ = true;
  EXPECT_TRUE(PrintPattern());
  EXPECT_EQ(printer.Received(), Expected(true));
  EXPECT_TRUE(host_.messages.empty());
}

// A port that never opens: the message in the window's language, nothing sent, the cursor ended.
TEST_F(PatternPrint, PortThatNeverOpensShowsTheMessageAndSendsNothing) {
  sim::Faults refuse;
  refuse.refuse = true;
  auto printer = OnTcp(192, refuse);
  for (bool korean : {false, true}) {
    bench_.korean = korean;
    host_.calls.clear();
    EXPECT_FALSE(PrintPattern());
    EXPECT_EQ(host_.calls.back(), "EndWaitCursor");
  }
  EXPECT_EQ(host_.ShownMessages(),
            (std::vector<RecordingHost::Shown>{
                {"Port Error", "Communication port is unable to connect.", MsgIcon::Exclamation},
                {"Port Error", "통신 포트 사용 할 수 없음.", MsgIcon::Exclamation}}));
  EXPECT_TRUE(printer->Received().empty());
}

}  // namespace
