// `vantorn discover` run as a process against simulated printers. Addresses: 127.0.0.240/28, which
// the first test scans whole, so nothing else listens there, and 127.0.0.7 - 127.0.0.8
// (testing/loopback.h).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "sim/printer_sim.h"
#include "testing/child_process.h"
#include "testing/fake_usb.h"
#include "testing/programs.h"
#include "testing/started_printer.h"
#include "testing/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using sim::TokenPrinter;
using ::testing::HasSubstr;
using ::testing::Not;
using testing_support::ChildProcess;
using testing_support::kVantornBin;
using testing_support::StartedPrinter;

std::unique_ptr<sim::PrinterSim> TcpPrinter(const std::string& address, sim::PrinterProfile profile,
                                            sim::Faults faults = {}) {
  sim::Options options;
  options.tcpAddress = address;
  options.profile = std::move(profile);
  options.faults = faults;
  return StartedPrinter(std::move(options));
}

// No USB printer and no serial port of this machine takes part unless a test puts one there:
// those given (usb: the fake tree's roots; serial: the device of COMn at [n - 1]) and no other.
std::vector<std::string> Isolated(const testing_support::TempDir& dir,
                                  const UsbRoots* usb = nullptr,
                                  const std::vector<std::string>& serial = {}) {
  std::vector<std::string> env{"VANTORN_SYSFS_ROOT=" + (usb ? usb->sysfs : dir / "sys"),
                               "VANTORN_DEV_ROOT=" + (usb ? usb->dev : dir / "dev")};
  for (size_t n = 1; n <= 9; ++n) {
    const std::string device =
        n <= serial.size() && !serial[n - 1].empty() ? serial[n - 1] : dir / "no-such-tty";
    env.push_back("VANTORN_COM" + std::to_string(n) + "=" + device);
  }
  return env;
}

std::string WithoutAnswerTimes(const std::string& text) {
  return std::regex_replace(text, std::regex(R"("answer_ms":[0-9]+)"), R"("answer_ms":T)");
}

// Answering printers of two models are listed; a peer that takes the connection but says
// nothing, one that takes it and hangs up, one that refuses and the addresses where nothing
// listens are not. The silent peers are named on standard error.
TEST(DiscoverCommand, ListsExactlyThePrintersThatAnswerInTheRange) {
  testing_support::TempDir dir;
  sim::PrinterProfile ready = TokenPrinter("_YICHANV104 B");
  ready.firstReply = {0x3B, 0x31, 0x00, 0x20};
  sim::Faults silent;
  silent.silent = true;
  sim::Faults refuse;
  refuse.refuse = true;
  sim::Faults drop;
  drop.drop = true;
  const auto printers = {
      TcpPrinter("127.0.0.241", ready),
      TcpPrinter("127.0.0.247", TokenPrinter("_NA72_JOSKEWV")),
      TcpPrinter("127.0.0.243", TokenPrinter("_YICHANV104"), silent),
      TcpPrinter("127.0.0.244", TokenPrinter("_YICHANV104"), refuse),
      TcpPrinter("127.0.0.245", TokenPrinter("_YICHANV104"), drop),
      TcpPrinter("127.0.0.254", TokenPrinter("_P508V504")),
  };

  ChildProcess json(
      {kVantornBin, "--json", "--trace", dir / "trace.txt", "discover", "127.0.0.240/28"},
      Isolated(dir));
  ASSERT_EQ(json.Finish(30s), 0) << json.err();
  EXPECT_EQ(WithoutAnswerTimes(json.out()),
            R"([{"port":"TCP/IP","address":"127.0.0.241","token":"_YICHANV104","model_code":18,)"
            R"("version":104,"recovery":false,"font_family":6,"answer_ms":T},)"
            R"({"port":"TCP/IP","address":"127.0.0.247","token":"_NA72_JOSKEWV","model_code":24,)"
            R"("version":0,"recovery":true,"font_family":0,"answer_ms":T},)"
            R"({"port":"TCP/IP","address":"127.0.0.254","token":"_P508V504","model_code":1,)"
            R"("version":504,"recovery":false,"font_family":0,"answer_ms":T}])"
            "\n");
  EXPECT_THAT(json.err(), HasSubstr("vantorn: scanning 127.0.0.241 - 127.0.0.254 (127.0.0.240/28 "
                                    "less its network and broadcast addresses)\n"));
  EXPECT_THAT(json.err(), HasSubstr("127.0.0.243: took the connection, but did not answer within "
                                    "3 s\n"));
  // The scan's workers have links of their own, which no tap reaches: the trace says so.
  std::ostringstream trace;
  trace << std::ifstream(dir / "trace.txt").rdbuf();
  EXPECT_THAT(trace.str(), HasSubstr("# scan: the network scan's connections are not traced"));
  EXPECT_THAT(json.err(), HasSubstr("vantorn: --trace: the network scan's connections are not"));
  EXPECT_THAT(json.err(),
              HasSubstr("127.0.0.245: took the connection, but closed it without answering"));
  EXPECT_THAT(json.err(), Not(HasSubstr("127.0.0.244")));
  for (const auto& printer : printers) {
    // Each got the identification exchange once at most: no second connection, no download.
    EXPECT_LE(printer->Connections(), 1u);
    EXPECT_TRUE(printer->Frames().empty());
  }

  // A range covers what it names, its ends included.
  ChildProcess text({kVantornBin, "discover", "127.0.0.241-242"}, Isolated(dir));
  ASSERT_EQ(text.Finish(30s), 0) << text.err();
  EXPECT_THAT(text.out(), testing::StartsWith("PORT    ADDRESS      TOKEN        CODE  VERSION  "
                                              "RECOVERY  FONT  ANSWER"));
  EXPECT_THAT(text.out(), testing::ContainsRegex("\nTCP/IP  127\\.0\\.0\\.241  _YICHANV104  18    "
                                                 "104      no        6     [0-9]+ ms\n$"));
}

// The USB printer the link reaches is listed with its device id; --serial adds the serial ports
// where a printer answers, and leaves out those where none does.
TEST(DiscoverCommand, ListsTheUsbPrinterAndWithSerialTheSerialPorts) {
  testing_support::TempDir dir;
  sim::Options usbOptions;
  usbOptions.profile = TokenPrinter("_P508V504");
  const auto usb = StartedPrinter(usbOptions);
  sim::Options serialOptions;
  serialOptions.profile = TokenPrinter("_YICHANV104");
  const auto serial = StartedPrinter(serialOptions);
  sim::Options quietOptions;
  quietOptions.faults.silent = true;
  const auto quiet = StartedPrinter(quietOptions);
  const UsbRoots roots = testing_support::AddFakeUsbPrinter(
      dir / "usb", {"lp0", "f00d", "0001", "MFG:Test;MDL:P508;", usb->PtyPath()});
  const std::vector<std::string> env =
      Isolated(dir, &roots, {"", serial->PtyPath(), "", "", quiet->PtyPath()});

  ChildProcess run({kVantornBin, "--json", "--serial", "discover", "127.0.0.255"}, env);
  ASSERT_EQ(run.Finish(30s), 0) << run.err();
  EXPECT_EQ(WithoutAnswerTimes(run.out()),
            R"([{"port":"USB","token":"_P508V504","model_code":1,"version":504,"recovery":false,)"
            R"("font_family":0,"answer_ms":T,"ieee1284":"MFG:Test;MDL:P508;"},)"
            R"({"port":"COM2","token":"_YICHANV104","model_code":18,"version":104,)"
            R"("recovery":false,"font_family":6,"answer_ms":T}])"
            "\n");
  EXPECT_THAT(run.err(), HasSubstr("COM5: "));
}

// A token is the printer's bytes: the table shows them escaped, never as terminal controls. A reply
// that starts with a zero byte gives no token: its address is named on standard error, not listed.
TEST(DiscoverCommand, ShowsTokensEscapedAndListsNoEmptyToken) {
  using namespace std::string_view_literals;
  testing_support::TempDir dir;
  const auto printers = {TcpPrinter("127.0.0.7", TokenPrinter("_P508\x1b]0;x\x07V504"sv)),
                         TcpPrinter("127.0.0.8", TokenPrinter("\0_P508V504"sv))};
  ChildProcess run({kVantornBin, "discover", "127.0.0.7", "127.0.0.8"}, Isolated(dir));
  ASSERT_EQ(run.Finish(30s), 0) << run.err();
  // Nor is it a model token: no model code and no version, as identify and the jobs read it.
  EXPECT_THAT(run.out(), HasSubstr("\nTCP/IP  127.0.0.7  _P508\\x1b]0;x\\x07V504  0     none  "));
  EXPECT_THAT(run.out(), Not(HasSubstr("\x1b")));
  EXPECT_THAT(run.out(), Not(HasSubstr("127.0.0.8")));
  EXPECT_THAT(run.err(), HasSubstr("127.0.0.8: took the connection, but its reply to the model "
                                   "query holds no model token"));
}

TEST(DiscoverCommand, RefusesTextThatIsNoNetworkAndNetworksWiderThanASixteen) {
  testing_support::TempDir dir;
  for (const char* target : {"127.0.0.0/8", "printer.local", "127.0.0.1/33", "127.0.0.256"}) {
    ChildProcess run({kVantornBin, "discover", target}, Isolated(dir));
    EXPECT_EQ(run.Finish(10s), 2) << target;
    EXPECT_THAT(run.err(), HasSubstr(target));
    EXPECT_TRUE(run.out().empty()) << target;
  }
}

}  // namespace
