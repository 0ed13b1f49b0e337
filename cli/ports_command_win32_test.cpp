// `vantorn ports` on Windows: a COM or LPT port is there when the system has a DOS device of its
// name, which the row names. The test defines COM9 for its run (the prefix's own COM ports are
// whatever the machine under Wine has; the end-to-end tests map lower numbers to printers).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "cli/vantorn.h"
#include "link/port_devices.h"
#include "link/port_names.h"
#include "testing/dos_device_win32.h"

// After the project's headers: its macros would rename their members.
#include "util/win32.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing_support::DosDevice;
using testing_support::DosDeviceTurn;
using testing_support::kNullDevice;

TEST(PortDeviceWin32, PresentWhenTheSystemNamesTheDevice) {
  const DosDeviceTurn turn;
  {
    const DosDevice com9("COM9");
    ASSERT_TRUE(com9.defined());
    for (const std::string device : {"\\\\.\\COM9", "COM9"}) {
      SCOPED_TRACE(device);
      const PortDeviceState state = InspectPortDevice(device);
      EXPECT_TRUE(state.present);
      EXPECT_TRUE(state.usable);
      EXPECT_EQ(state.target, kNullDevice);
      EXPECT_EQ(state.group, "");
      EXPECT_EQ(state.hint, "");
    }
  }
  const PortDeviceState gone = InspectPortDevice("\\\\.\\COM9");
  EXPECT_FALSE(gone.present);
  EXPECT_FALSE(gone.usable);
  EXPECT_EQ(gone.target, "");
  EXPECT_FALSE(InspectPortDevice("").present);
  // The USB search's interface path has no DOS name; it was found, so it is there.
  EXPECT_TRUE(
      InspectPortDevice("\\\\?\\usb#vid_1a2b&pid_3c4d#1#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}")
          .present);
}

TEST(PortsCommandWin32, ListsThePortsOfTheWindowWithWhatTheSystemHas) {
  const DosDeviceTurn turn;
  const auto ports = [](const std::vector<std::string>& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunVantorn(arguments, nullptr, out, err);
    EXPECT_EQ(status, 0) << err.str();
    return out.str();
  };
  {
    const DosDevice com9("COM9");
    ASSERT_TRUE(com9.defined());
    const std::string json = ports({"ports", "--json"});
    EXPECT_THAT(json, HasSubstr(R"("present":true,"usable":true,"group":null,"hint":null,)"
                                R"("target":"\\Device\\Null"})"));
    for (const char* name : {"COM1", "COM9", "LPT1", "LPT3", "USB", "TCP/IP"}) {
      EXPECT_THAT(json, HasSubstr(std::string(R"({"name":")") + name + '"'));
    }
    EXPECT_THAT(ports({"ports"}), HasSubstr(" yes (\\Device\\Null) "));
  }
  EXPECT_THAT(ports({"ports", "--json"}), Not(HasSubstr(R"(\\Device\\Null)")));
}

// A USB serial adapter is COM10 or above: the system's ports past the list's nine join the list
// after COM9 while they are there, and the command takes any of them. (COM10: under Wine, a longer
// name given to DefineDosDevice comes out as COM10.)
TEST(PortsCommandWin32, ListsAndTakesTheSerialPortsPastTheNine) {
  const DosDeviceTurn turn;
  {
    const DosDevice com10("COM10");
    ASSERT_TRUE(com10.defined());
    const std::vector<std::string> beyond = SerialPortsBeyondList();
    ASSERT_NE(std::find(beyond.begin(), beyond.end(), "COM10"), beyond.end());
    const std::vector<std::string> list = PortListItems(beyond);
    EXPECT_EQ(list[9], beyond.front());
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<std::string> arguments{"--port", "com10", "--json", "ports"};
    EXPECT_EQ(RunVantorn(arguments, nullptr, out, err), 0) << err.str();
    EXPECT_THAT(out.str(), HasSubstr(R"({"name":"COM10","kind":"serial","device":"\\\\.\\COM10",)"
                                     R"("present":true,"usable":true,)"));
    EXPECT_THAT(out.str(), HasSubstr(R"("selected":{"name":"COM10",)"));
  }
  const std::vector<std::string> gone = SerialPortsBeyondList();
  EXPECT_EQ(std::find(gone.begin(), gone.end(), "COM10"), gone.end());
}

}  // namespace
