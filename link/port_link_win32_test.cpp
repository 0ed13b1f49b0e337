// Where the window's port names lead on Windows, and what an open of a device that is not there
// says.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "link/channel.h"
#include "link/port_devices.h"
#include "link/port_link.h"
#include "link/usb_printers.h"

namespace {

TEST(PortDevicePathOnWindows, MapsWindowNamesToTheSystemsDevices) {
  const struct {
    const char* port;
    const char* device;
  } cases[] = {
      {"COM1", "\\\\.\\COM1"},
      {"COM9", "\\\\.\\COM9"},
      {"COM12", "\\\\.\\COM12"},
      {"COM256", "\\\\.\\COM256"},
      {"/dev/ttyUSB0", ""},
      {"LPT1", "LPT1"},
      {"LPT3", "LPT3"},
      {"USB", ""},
      {"COM", ""},
      {"com1", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PortDevicePath(c.port, {}), c.device) << c.port;
  const DeviceVariables named{{{"VANTORN_COM2", "\\\\.\\COM7"}}};
  EXPECT_EQ(PortDevicePath("COM2", named), "\\\\.\\COM7");
}

TEST(PortLinkOnWindows, APortThatIsNotThereFailsWithOneAndSaysWhy) {
  // Ports this machine has not: under Wine, those its prefix maps to no device.
  const DeviceVariables absent{
      {{"VANTORN_COM1", "\\\\.\\COM199"}, {"VANTORN_LPT1", "\\\\.\\LPT199"}}};
  for (const PortKind kind : {PortKind::Serial, PortKind::Parallel}) {
    PortLink link({}, absent);
    PortConfig config;
    config.kind = kind;
    config.baudOrPort = 115200;
    std::strcpy(config.name, kind == PortKind::Serial ? "COM1" : "LPT1");
    SCOPED_TRACE(config.name);
    EXPECT_FALSE(link.Open(config).ok());
    ASSERT_NE(link.LastOpenFailure(), nullptr);
    EXPECT_EQ(link.LastOpenFailure()->device, absent.Get(std::string("VANTORN_") + config.name));
    EXPECT_EQ(link.LastOpenFailure()->reason, "no such device");
    EXPECT_EQ(link.LastOpenFailure()->hint,
              "check the cable and that the port exists on this machine");
    EXPECT_EQ(link.Close(), 1);
  }
}

// Wine lists no USB printer, as a machine without one does; the open then fails with the words
// the port error names.
TEST(PortLinkOnWindows, AUsbOpenWithoutAPrinterFailsWithOne) {
  PortLink link;
  char path[kUsbPathMax + 2] = {};
  if (FindUsbPrinterPath(path, UsbRootsOf(link.Devices())) != 0) {
    GTEST_SKIP() << "a USB printer is attached: " << path;
  }
  EXPECT_STREQ(path, "");
  PortConfig config;
  config.kind = PortKind::Usb;
  std::strcpy(config.name, "USB");
  EXPECT_FALSE(link.Open(config).ok());
  ASSERT_NE(link.LastOpenFailure(), nullptr);
  EXPECT_EQ(link.LastOpenFailure()->device, "USB");
  EXPECT_EQ(link.LastOpenFailure()->reason, "no USB printer found");
}

}  // namespace
