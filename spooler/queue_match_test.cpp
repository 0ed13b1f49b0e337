/*
 * Checks how a port name becomes a device URI and how a queue's URI is matched to a port or a USB
 * printer. The port tests pin environment variables with scoped guards that must outlive the
 * expectations, since each expectation reads the environment again. The matching tests run tables
 * of URIs, mostly near misses, through the functions and print the failing row.
 */
#include "spooler/queue_match.h"

#include <gtest/gtest.h>

#include "testing/scoped_env.h"
#include "util/device_variables.h"

TEST(QueueMatch, PortDeviceUriFollowsThePortMapping) {
  testing_support::ScopedEnv com2("VANTORN_COM2", "/dev/ttyUSB0");
  testing_support::ScopedEnv com3("VANTORN_COM3", nullptr);
  testing_support::ScopedEnv lpt1("VANTORN_LPT1", nullptr);
  // The device number is one below the port number: COM3 gives ttyS2 and LPT1 gives lp0. COM2
  // instead takes the path set in VANTORN_COM2.
  EXPECT_EQ(PortDeviceUri("COM3:", DeviceVariablesFromEnvironment()), "serial:/dev/ttyS2");
  EXPECT_EQ(PortDeviceUri("COM2:", DeviceVariablesFromEnvironment()), "serial:/dev/ttyUSB0");
  EXPECT_EQ(PortDeviceUri("LPT1:", DeviceVariablesFromEnvironment()), "parallel:/dev/lp0");
  EXPECT_EQ(PortDeviceUri("FILE:", DeviceVariablesFromEnvironment()), "file:/dev/null");
  // Anything but a known port with its exact case and colon yields an empty string, which means no
  // device.
  for (const char* other : {"COM3", "USB:", "TCP/IP:", "com3:", ":", ""}) {
    EXPECT_EQ(PortDeviceUri(other, DeviceVariablesFromEnvironment()), "") << other;
  }
}

TEST(QueueMatch, MatchesTheDeviceExactlyWithOrWithoutOptions) {
  testing_support::ScopedEnv com3("VANTORN_COM3", nullptr);
  testing_support::ScopedEnv lpt1("VANTORN_LPT1", nullptr);
  struct Case {
    const char* uri;
    const char* port;
    bool matches;
  };
  // Options after "?" are ignored, but the rest must be equal in full: a prefix comparison would
  // let ttyS20 pass for COM3's ttyS2.
  const Case cases[] = {
      {"serial:/dev/ttyS2", "COM3:", true},
      {"serial:/dev/ttyS2?baud=9600+bits=8", "COM3:", true},
      {"parallel:/dev/lp0", "LPT1:", true},
      {"serial:/dev/ttyS2", "COM4:", false},
      {"serial:/dev/ttyS20", "COM3:", false},
      {"serial:/dev/ttys2", "COM3:", false},
      {"SERIAL:/dev/ttyS2", "COM3:", false},
      {"serial:/dev/ttyS2", "com3:", false},
      {"serial:/dev/ttyS2/", "COM3:", false},
      {"serial:/dev/ttyS", "COM3:", false},
      {"parallel:/dev/ttyS2", "COM3:", false},
      {"usb://Maker/Model", "USB:", false},
      {"", "COM3:", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QueuePrintsToPort(c.uri, c.port, DeviceVariablesFromEnvironment()), c.matches)
        << c.uri << " on " << c.port;
  }
}

// The print system's usb backend names the printer by the make, model and serial of its IEEE-1284
// id, percent-encoded, the serial taken from the USB device when the id has none.
TEST(QueueMatch, UsbQueuesMatchThePrintersMakeModelAndSerial) {
  // The id's own SN wins: A1 has to match although the device reports another serial.
  const UsbPrinter withSerialInId{
      "lp0", "", "1a2b", "3c4d", "MFG:Vantorn;CMD:ESC/POS;MDL:VT-80 Plus;SN:A1;", "ignored"};
  // The long key names and the space after the semicolon must be read too; with no SN in the id,
  // B2 from the device counts.
  const UsbPrinter serialFromDevice{
      "lp0", "", "1a2b", "3c4d", "MANUFACTURER:Vantorn; MODEL:VT-80 Plus;", "B2"};
  const UsbPrinter noModel{"lp0", "", "1a2b", "3c4d", "MFG:Vantorn;", "A1"};
  struct Case {
    const char* uri;
    bool withSerialInId;
    bool serialFromDevice;
  };
  // A serial is compared only when the URI carries one, so the URI without it fits both printers.
  // Case does not matter, and the cut-off escape "%2" matches neither.
  const Case cases[] = {
      {"usb://Vantorn/VT-80%20Plus?serial=A1", true, false},
      {"usb://Vantorn/VT-80%20Plus?serial=A1&interface=1", true, false},
      {"usb://vantorn/vt-80%20plus?serial=a1", true, false},
      {"usb://Vantorn/VT-80%20Plus", true, true},
      {"usb://Vantorn/VT-80%20Plus?interface=1", true, true},
      {"usb://Vantorn/VT-80%20Plus?serial=B2", false, true},
      {"usb://Vantorn/VT-80?serial=A1", false, false},
      {"usb://Other/VT-80%20Plus?serial=A1", false, false},
      {"usb://Vantorn/VT-80%2", false, false},
      {"usb://Vantorn", false, false},
      {"socket://Vantorn/VT-80%20Plus", false, false},
      {"serial:/dev/ttyS2", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QueuePrintsToUsbPrinter(c.uri, withSerialInId), c.withSerialInId) << c.uri;
    EXPECT_EQ(QueuePrintsToUsbPrinter(c.uri, serialFromDevice), c.serialFromDevice) << c.uri;
    // Make and serial alone are not enough: an id without a model matches no URI.
    EXPECT_FALSE(QueuePrintsToUsbPrinter(c.uri, noModel)) << c.uri;
  }
}
