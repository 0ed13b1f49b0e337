/*
 * Checks the matching of Windows port names, first for serial, parallel and file ports, then for
 * numbered USB ports. Both tests go through tables in which most rows differ from a valid name by
 * one detail, such as case, a colon or an extra digit.
 */
#include <gtest/gtest.h>

#include "spooler/queue_match.h"
#include "util/device_variables.h"

// The Windows spooler names a queue's port as the port list does, with its colon; a match is byte
// for byte.
TEST(QueueMatchWindows, AQueuePrintsToThePortItsPortNameSpells) {
  struct Case {
    const char* port;
    const char* winPort;
    bool matches;
  };
  // COM257: fails even against itself, because equal text is not enough: the port must also be one
  // that PortDeviceUri accepts. COM12: against COM1: guards against prefix matching.
  const Case cases[] = {
      {"COM3:", "COM3:", true},   {"LPT1:", "LPT1:", true},   {"com3:", "COM3:", false},
      {"COM3:", "com3:", false},  {"COM3", "COM3:", false},   {"COM3:,COM4:", "COM3:", false},
      {"COM30:", "COM3:", false}, {"COM4:", "COM3:", false},  {"", "COM3:", false},
      {"USB001", "USB:", false},  {"FILE:", "COM3:", false},  {"COM3:", "COM30:", false},
      {"COM12:", "COM12:", true}, {"COM12:", "COM1:", false}, {"COM257:", "COM257:", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QueuePrintsToPort(c.port, c.winPort, DeviceVariablesFromEnvironment()), c.matches)
        << c.port << " on " << c.winPort;
  }
  EXPECT_EQ(PortDeviceUri("FILE:", DeviceVariablesFromEnvironment()), "FILE:");
  EXPECT_EQ(PortDeviceUri("LPT3:", DeviceVariablesFromEnvironment()), "LPT3:");
  for (const char* other : {"COM3", "USB:", "TCP/IP:", "com3:", ":", ""}) {
    EXPECT_EQ(PortDeviceUri(other, DeviceVariablesFromEnvironment()), "") << other;
  }
}

TEST(QueueMatchWindows, AUsbPortIsUsbFollowedByItsNumber) {
  // An empty printer will do, since only the port name decides.
  const UsbPrinter printer{};
  for (const char* port : {"USB001", "USB1", "USB123"}) {
    EXPECT_TRUE(QueuePrintsToUsbPrinter(port, printer)) << port;
  }
  // At least one digit must follow "USB" and nothing else may: the colon in "USB001:" already
  // rules it out.
  for (const char* port : {"USB", "USB:", "usb001", "USB001:", "USB00A", "COM3:", ""}) {
    EXPECT_FALSE(QueuePrintsToUsbPrinter(port, printer)) << port;
  }
}
