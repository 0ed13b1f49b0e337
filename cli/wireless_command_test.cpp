// `vantorn wireless` run as a process against the simulated printer on a pseudo-terminal behind a
// fake USB tree.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "sim/printer_sim.h"
#include "testing/child_process.h"
#include "testing/fake_usb.h"
#include "testing/programs.h"
#include "testing/started_printer.h"
#include "testing/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using testing_support::ChildProcess;
using testing_support::kSimBin;
using testing_support::kVantornBin;

constexpr size_t kFileSize = 30'000;

class WirelessCommand : public ::testing::Test {
 protected:
  // A module firmware file of kFileSize bytes.
  std::string ModuleFile(const std::string& name) {
    std::string bytes(kFileSize, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 11);
    std::string path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // The environment that makes the USB port the printer on this pseudo-terminal.
  std::vector<std::string> UsbTo(const std::string& pty) {
    const UsbRoots roots = testing_support::AddFakeUsbPrinter(
        dir_ / ("usb" + std::to_string(++trees_)), {"lp0", "f00d", "0001", "MFG:Test;", pty});
    return {"VANTORN_SYSFS_ROOT=" + roots.sysfs, "VANTORN_DEV_ROOT=" + roots.dev};
  }

  // A printer of code 1 with a WiFi module, in this process.
  sim::PrinterSim& WifiPrinter(std::chrono::milliseconds replyDelay = {}) {
    sim::Options options;
    options.profile = sim::TokenPrinter("_P508V504");
    options.profile.replyDelay = replyDelay;
    options.profile.wifiReply = {'W', 'I', 'F', 'I', '_', 'I', 'N', 'C'};
    printer_ = testing_support::StartedPrinter(std::move(options));
    return *printer_;
  }

  testing_support::TempDir dir_;
  std::unique_ptr<sim::PrinterSim> printer_;
  int trees_ = 0;
};

TEST_F(WirelessCommand, SendsTheWifiFileToTheSimulatorProcessAndReportsIt) {
  const std::string events = dir_ / "events.jsonl";
  ChildProcess printer({kSimBin, "--pty", "--first-reply", "20", "--token", "_P508V504",
                        "--wifi-reply", "WIFI_INC", "--events", events});
  std::string pty = printer.ReadLine(5s);
  ASSERT_FALSE(pty.empty());
  pty.pop_back();
  const std::string file = ModuleFile("wifi.bin");

  ChildProcess run(
      {kVantornBin, "--port", "USB", "--yes", "--json", "wireless", "--module", "wifi", file},
      UsbTo(pty));
  ASSERT_EQ(run.Finish(30s), 0) << run.err();
  EXPECT_THAT(run.out(), HasSubstr(R"({"caption":"Wireless","text":"Will you download WiFi )"
                                   R"(firmware?","icon":"none","answer":"yes"})"));
  EXPECT_THAT(run.out(),
              HasSubstr(R"("caption":"Wireless","text":"WiFi firmware downloaded.\r\n)"));
  EXPECT_THAT(run.out(), HasSubstr(R"("completed":true,"port":{"name":"USB"})"));
  EXPECT_THAT(run.out(), HasSubstr(R"("size":30000,"sha256":")"));
  EXPECT_THAT(run.out(), HasSubstr(R"("model_tag":null,"model_code":51,"module":"wifi"})"));
  EXPECT_THAT(run.out(), HasSubstr(R"("printer":{"token":"_P508V504","model_code":51,)"
                                   R"("version":504})"));
  EXPECT_THAT(run.out(), HasSubstr(R"("bytes":{"total":30007,"sent":30007,)"));
  EXPECT_THAT(run.out(), HasSubstr(R"("module":"wifi"})"));

  // The last bytes may still wait in the pseudo-terminal when the command ends.
  const std::string frame = R"("event":"frame","mode":40,"length":30000,"checksum_ok":true,)"
                            R"("wireless_module":true})";
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  std::string logged;
  while (logged.find(frame) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
    std::ifstream log(events);
    logged.assign(std::istreambuf_iterator<char>(log), {});
  }
  EXPECT_THAT(logged, HasSubstr(frame));
  printer.Signal(SIGTERM);
  ASSERT_EQ(printer.Finish(10s), 0) << printer.err();
  EXPECT_EQ(printer.out(), "frame mode=0x28 length=30000 checksum=ok wireless module\n");
}

// Exit status 0 only for a completion message: a refusal, a No and a port other than USB fail,
// and a command line that names no module is a usage error.
TEST_F(WirelessCommand, FailsUnlessTheFileWentOut) {
  sim::PrinterSim& printer = WifiPrinter();
  const std::vector<std::string> usb = UsbTo(printer.PtyPath());
  const std::string file = ModuleFile("module.bin");
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string said;
  } cases[] = {
      {{"--yes", "wireless", "--module", "bluetooth", file},
       1,
       "Wireless: It is not supported by the current firmware version."},
      // Without --yes and without a terminal the question is answered No.
      {{"wireless", "--module", "wifi", file}, 1, "Wireless: Will you download WiFi firmware?"},
      {{"--port", "COM1", "--yes", "wireless", "--module", "wifi", file},
       1,
       "Wireless: BlueTooth/WiFi firmware downloading should be via USB only."},
      {{"--yes", "wireless", file}, 2, "wireless needs --module bluetooth or --module wifi"},
      {{"--yes", "wireless", "--module", "zigbee", file}, 2, "--module: use bluetooth or wifi"},
      {{"--yes", "--dry-run", "wireless", "--module", "wifi", file},
       2,
       "--dry-run is for firmware"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv{kVantornBin};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    ChildProcess run(argv, usb);
    EXPECT_EQ(run.Finish(30s), c.status) << c.said << "\n" << run.err();
    EXPECT_THAT(run.err(), HasSubstr(c.said));
  }
  EXPECT_TRUE(printer.Frames().empty());
}

// Ctrl-C while the printer is being asked which module it has ends the job there: nothing is sent.
TEST_F(WirelessCommand, InterruptBeforeTheFileSendsNothing) {
  sim::PrinterSim& printer = WifiPrinter(1500ms);
  ChildProcess run({kVantornBin, "--yes", "wireless", "--module", "wifi", ModuleFile("m.bin")},
                   UsbTo(printer.PtyPath()));
  ASSERT_TRUE(printer.WaitForBytes(1, 10s)) << "the identify command";
  run.Signal(SIGINT);
  EXPECT_EQ(run.Finish(30s), 1);
  EXPECT_THAT(run.err(), HasSubstr("interrupted: stopped before anything was sent to the printer"));
  EXPECT_TRUE(printer.Frames().empty());
}

}  // namespace
