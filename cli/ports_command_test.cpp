// `vantorn ports` run as a process against a simulated printer on a pseudo-terminal and a fake
// USB tree.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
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
using ::testing::Not;
using testing_support::ChildProcess;

TEST(PortsCommand, ReportsSerialPtyUsbPrinterAndAddress) {
  const std::string vantorn = testing_support::kVantornBin;

  const std::unique_ptr<sim::PrinterSim> printer = testing_support::StartedPrinter({});
  const std::string pty = printer->PtyPath();

  testing_support::TempDir dir;
  const std::string node = "/dev/null";
  const UsbRoots roots = testing_support::AddFakeUsbPrinter(
      dir.path(), {"lp0", "1a2b", "3c4d", "MFG:Vantorn;MDL:VT-80;", node});
  const std::string usbDevice = roots.dev + "/usb/lp0";
  const std::vector<std::string> environment{
      "VANTORN_COM1=" + pty, "VANTORN_SYSFS_ROOT=" + roots.sysfs, "VANTORN_DEV_ROOT=" + roots.dev};

  ChildProcess json({vantorn, "ports", "--json"}, environment);
  ASSERT_EQ(json.Finish(10s), 0) << json.err();
  EXPECT_THAT(json.out(), ::testing::StartsWith(
                              R"({"ok":true,"outcome":"done","result":0,"messages":[],"ports":[)"));
  EXPECT_THAT(json.out(), HasSubstr(R"({"name":"COM1","kind":"serial","device":")" + pty +
                                    R"(","present":true,"usable":true,"group":null,"hint":null})"));
  EXPECT_THAT(json.out(), HasSubstr(R"({"name":"USB","kind":"usb","device":")" + usbDevice +
                                    R"(","present":true,"usable":true,"group":null,"hint":null})"));
  // Without --ip no address is named: the window's 0.0.0.0 is no printer's.
  EXPECT_THAT(json.out(), HasSubstr(R"({"name":"TCP/IP","kind":"tcp","device":null,)"
                                    R"("address":null,"port":9100}],)"));
  EXPECT_THAT(json.out(), HasSubstr(R"("usb":[{"node":"lp0","device":")" + usbDevice +
                                    R"(","vendorId":"1a2b","productId":"3c4d",)"
                                    R"("ieee1284Id":"MFG:Vantorn;MDL:VT-80;","used":true}],)"
                                    R"("selected":{"name":"USB","opens":true}})"));
  EXPECT_EQ(json.out().back(), '\n');
  EXPECT_EQ(json.err(), "");

  ChildProcess text({vantorn, "ports"}, environment);
  ASSERT_EQ(text.Finish(10s), 0) << text.err();
  EXPECT_THAT(text.out(), ::testing::ContainsRegex("\nCOM1 +" + pty + " +yes +yes\n"));
  EXPECT_THAT(text.out(), HasSubstr("1a2b:3c4d  used for USB  MFG:Vantorn;MDL:VT-80;"));
  EXPECT_THAT(text.out(), ::testing::ContainsRegex("\nTCP/IP +\\(give --ip\\) +- +-\n"));
  EXPECT_THAT(text.out(), HasSubstr("\nUSB opens\n"));
}

// A USB serial adapter named by its device path, or by the /dev/serial/by-id/ link to it, is a
// serial port: the link is followed to the device, which is what the command opens and names.
// Anything there but a character device, and for a run as root a link another user could turn,
// is refused before any port is touched; a name that is no port says how to name one.
TEST(PortsCommand, TakesASerialDeviceByItsPath) {
  sim::Options options;
  options.profile = sim::TokenPrinter("_W66J");
  const std::unique_ptr<sim::PrinterSim> printer = testing_support::StartedPrinter(options);
  const std::string pty = printer->PtyPath();
  testing_support::TempDir dir;
  const std::string byId = dir / "by-id";
  ASSERT_EQ(mkdir(byId.c_str(), 0755), 0);
  const std::string adapter = byId + "/usb-Vantorn_Adapter_A1B2-if00-port0";
  ASSERT_EQ(symlink(pty.c_str(), adapter.c_str()), 0);

  ChildProcess json({testing_support::kVantornBin, "--port", adapter, "--json", "ports"});
  ASSERT_EQ(json.Finish(10s), 0) << json.err();
  EXPECT_THAT(json.out(), HasSubstr(R"("selected":{"name":")" + pty + R"(","opens":true})"));
  ChildProcess identify({testing_support::kVantornBin, "--port", adapter, "identify"});
  ASSERT_EQ(identify.Finish(30s), 0) << identify.err();
  EXPECT_THAT(identify.out(), HasSubstr("_W66J"));

  const std::string plain = dir / "plain";
  std::ofstream(plain).put('x');
  const std::string open = dir / "open";
  ASSERT_EQ(mkdir(open.c_str(), 0777), 0);
  ASSERT_EQ(chmod(open.c_str(), 0777), 0);
  const std::string turnable = open + "/ttyPRN";
  ASSERT_EQ(symlink(pty.c_str(), turnable.c_str()), 0);
  struct Refused {
    std::string port;
    std::string why;
  };
  std::vector<Refused> refused{
      {plain, "--port: " + plain + " is not a serial device: no character device"},
      {dir / "ttyUSB9", "--port: " + (dir / "ttyUSB9") + ": No such file or directory"},
      {"ttyUSB0",
       "--port: \"ttyUSB0\" is not one of COM1, COM2, COM3, COM4, COM5, COM6, COM7, COM8, COM9, "
       "LPT1, LPT2, LPT3, USB, TCP/IP; a serial port may also be COM10 to COM256, a device by its "
       "path (/dev/ttyUSB0, or its /dev/serial/by-id/ name), or a COM port led to another device "
       "by a variable (VANTORN_COM1=/dev/ttyUSB0)"},
      {"COM257", "--port: \"COM257\" is not one of COM1"},
  };
  if (geteuid() == 0) {
    refused.push_back({turnable, "--port: " + turnable + " is not used by a run as root: " + open +
                                     " may be changed by other users (mode 0777)"});
  }
  for (const Refused& c : refused) {
    ChildProcess run({testing_support::kVantornBin, "--port", c.port, "ports"});
    EXPECT_EQ(run.Finish(10s), 2) << c.port;
    EXPECT_THAT(run.err(), HasSubstr("vantorn: " + c.why)) << c.port;
  }
}

// The printer's device id is the printer's text: shown escaped, as discover shows it, never as
// terminal controls.
TEST(PortsCommand, ShowsTheDeviceIdEscaped) {
  testing_support::TempDir dir;
  const UsbRoots roots = testing_support::AddFakeUsbPrinter(
      dir.path(), {"lp0", "1a2b", "3c4d", "MDL:VT\x1b]2;x\x07\x1b[2J;", "/dev/null"});
  ChildProcess text({testing_support::kVantornBin, "ports"},
                    {"VANTORN_COM1=" + (dir / "no-such-tty"), "VANTORN_SYSFS_ROOT=" + roots.sysfs,
                     "VANTORN_DEV_ROOT=" + roots.dev});
  ASSERT_EQ(text.Finish(10s), 0) << text.err();
  EXPECT_THAT(text.out(), HasSubstr("used for USB  MDL:VT\\x1b]2;x\\x07\\x1b[2J;"));
  EXPECT_THAT(text.out() + text.err(), ::testing::Not(HasSubstr("\x1b")));
}

TEST(PortsCommand, SaysWhyTheChosenPortDoesNotOpen) {
  // Nothing listens on 127.0.0.51; an address alone chooses TCP/IP.
  ChildProcess text({testing_support::kVantornBin, "--ip", "127.0.0.51", "ports"});
  ASSERT_EQ(text.Finish(10s), 0) << text.err();
  EXPECT_THAT(text.out(), ::testing::ContainsRegex("\nTCP/IP +127.0.0.51:9100 +- +-\n"));
  EXPECT_THAT(text.out(),
              HasSubstr("\nTCP/IP does not open: 127.0.0.51:9100: Connection refused ("));

  ChildProcess json({testing_support::kVantornBin, "--port", "COM9", "--json", "ports"},
                    {"VANTORN_COM9=/nonexistent/ttyS8"});
  ASSERT_EQ(json.Finish(10s), 0) << json.err();
  EXPECT_THAT(json.out(), HasSubstr(R"("selected":{"name":"COM9","opens":false,)"
                                    R"("device":"/nonexistent/ttyS8","reason":"no such device",)"));
}

// A device this user may not use gets the advice its open would give: for one that is root's
// alone, not a group to join (root's group is none), but a udev rule or the rights it needs. Run
// as another user than root, for whom every device is usable.
TEST(PortsCommand, SaysWhatToDoAboutADeviceThisUserMayNotUse) {
  if (geteuid() != 0) GTEST_SKIP() << "running the command as another user takes root";
  testing_support::TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0711), 0);
  const std::string device = dir / "ttyROOT";
  std::ofstream(device).put('x');
  ASSERT_EQ(chmod(device.c_str(), 0600), 0);
  const std::string state = dir / "state";
  ASSERT_EQ(mkdir(state.c_str(), 0700), 0);
  ASSERT_EQ(chown(state.c_str(), 65534, 65534), 0);
  const std::vector<std::string> environment{"VANTORN_COM1=" + device,
                                             "VANTORN_STATE_DIR=" + state};
  const auto asNobody = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                         "--clear-groups", testing_support::kVantornBin});
    return std::make_unique<ChildProcess>(arguments, environment);
  };
  const auto text = asNobody({"--port", "COM1", "ports"});
  const int status = text->Finish(10s);
  if (status != 0 && text->err().find("Permission denied") != std::string::npos) {
    GTEST_SKIP() << "the build is out of another user's reach: " << text->err();
  }
  ASSERT_EQ(status, 0) << text->err();
  const std::string hint =
      "the device is root's alone: a udev rule must give it to a group such as dialout or lp, or "
      "run with the rights the device needs";
  EXPECT_THAT(text->out(),
              ::testing::ContainsRegex("\nCOM1 +" + device + " +yes +no \\(see below\\)\n"));
  EXPECT_THAT(text->out(), HasSubstr("\nCOM1 (" + device + "): " + hint + "\n"));
  EXPECT_THAT(text->out(), Not(HasSubstr("group root")));

  const auto json = asNobody({"--port", "COM1", "--json", "ports"});
  ASSERT_EQ(json->Finish(10s), 0) << json->err();
  EXPECT_THAT(json->out(), HasSubstr(R"("present":true,"usable":false,"group":"root","hint":")" +
                                     hint + R"("})"));
}

}  // namespace
