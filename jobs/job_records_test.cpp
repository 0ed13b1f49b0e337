#include "jobs/job_records.h"

#include <gtest/gtest.h>

namespace {

// The jobs read the baud list's text as a number and pass the flow list's index unchanged.
PortConfig ConfigAsJobsFillIt(const PortChoice& chosen) {
  return chosen.Config(chosen.Baud(), chosen.flowControl);
}

TEST(PortChoice, DefaultsGiveUsbAndSerialAt115200WithXonXoff) {
  PortChoice chosen;
  EXPECT_EQ(ConfigAsJobsFillIt(chosen).kind, PortKind::Usb);

  chosen.port = "COM1";
  const PortConfig serial = ConfigAsJobsFillIt(chosen);
  EXPECT_EQ(serial.kind, PortKind::Serial);
  EXPECT_STREQ(serial.name, "COM1");
  EXPECT_EQ(serial.baudOrPort, 115200);
  EXPECT_EQ(serial.flowControl, 1);
}

TEST(PortChoice, TcpTakesTheAddress) {
  PortChoice chosen;
  chosen.port = "TCP/IP";
  chosen.address = 0x7FA8000A;
  const PortConfig tcp = ConfigAsJobsFillIt(chosen);
  EXPECT_EQ(tcp.kind, PortKind::Tcp);
  EXPECT_STREQ(tcp.name, "127.168.0.10");
  EXPECT_EQ(tcp.baudOrPort, 9100);
}

}  // namespace
