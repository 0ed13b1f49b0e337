// The link against the simulated printer, over real pseudo-terminals and loopback sockets.
#include "link/port_link.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "link/port_config.h"
#include "link/port_names.h"
#include "link/usb_printers.h"
#include "sim/printer_sim.h"
#include "testing/fake_usb.h"
#include "testing/file_text.h"
#include "testing/started_printer.h"
#include "testing/temp_dir.h"
#include "util/private_files.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing_support::TempDir;

std::vector<uint8_t> Bytes(size_t n) {
  std::vector<uint8_t> data(n);
  for (size_t i = 0; i < n; ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
  return data;
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::unique_ptr<sim::PrinterSim> StartPtySim(sim::Options options = {}) {
  options.tcpAddress.clear();
  return testing_support::StartedPrinter(std::move(options));
}

std::unique_ptr<sim::PrinterSim> StartTcpSim(const char* address, sim::Options options = {}) {
  options.tcpAddress = address;
  return testing_support::StartedPrinter(std::move(options));
}

PortConfig TcpConfig(uint32_t address) {
  return FillPortConfig(kTcpPortItem, kTcpPortItem, address, 0, 0);
}

PortConfig UsbConfig() {
  return FillPortConfig(kUsbPortItem, kUsbPortItem, 0, 0, 0);
}

// What an open failed with; nullopt when it opened.
std::optional<PortOpenError> OpenFailure(const Result<void, PortOpenError>& opened) {
  if (opened) return std::nullopt;
  return opened.failure().code;
}

// A printer that answers 1D 49 44 with "MODEL", a second later.
sim::Options AnswersAfterASecond() {
  sim::Options options;
  options.profile.exchanges = {{{0x1D, 0x49, 0x44}, {'M', 'O', 'D', 'E', 'L'}}};
  options.profile.replyDelay = 1000ms;
  return options;
}

// Each test has a link of its own, and gives it the devices its ports lead to.
class PortLink : public ::testing::Test {
 protected:
  // Sets (value nullptr: removes) a device variable of the test's link.
  void SetDeviceVariable(const char* name, const char* value) {
    if (value != nullptr) {
      devices_.values[name] = value;
    } else {
      devices_.values.erase(name);
    }
    link_.SetDevices(devices_);
  }

  PortConfig SerialConfig(const std::string& device, int32_t flowControl = 1) {
    SetDeviceVariable("VANTORN_COM3", device.c_str());
    return FillPortConfig("COM3", "COM3", 0, 115200, flowControl);
  }

  PortConfig ParallelConfig(const std::string& device) {
    SetDeviceVariable("VANTORN_LPT1", device.c_str());
    return FillPortConfig("LPT1", "LPT1", 0, 0, 0);
  }

  // A serial link whose printer answers its first byte with XOFF, then XON after `hold`.
  std::unique_ptr<sim::PrinterSim> OpenLineThatSendsXoff(int32_t flowControl,
                                                         std::chrono::milliseconds hold,
                                                         std::string eventsPath = {}) {
    sim::Options options;
    options.faults.xoffAfter = 1;
    options.faults.xoffHold = hold;
    options.eventsPath = std::move(eventsPath);
    auto printer = StartPtySim(options);
    EXPECT_TRUE(link_.Open(SerialConfig(printer->PtyPath(), flowControl)));
    EXPECT_EQ(link_.Write("\x01", 1), 1);
    EXPECT_TRUE(printer->WaitForBytes(1, 2s));
    return printer;
  }

  ::PortLink link_;
  DeviceVariables devices_;
};

TEST_F(PortLink, NothingOpenWritesReadsAndClosesNothing) {
  uint8_t buffer[8];
  EXPECT_EQ(link_.Write("x", 1), 0);
  EXPECT_EQ(link_.Read(buffer, sizeof buffer), 0);
  EXPECT_EQ(link_.Close(), 1);
}

TEST_F(PortLink, SerialWriteGoesOutInPiecesOf1024) {
  auto printer = StartPtySim();
  ASSERT_TRUE(link_.Open(SerialConfig(printer->PtyPath())));
  std::vector<size_t> pieces;
  link_.SetTrace([&](PortDirection direction, const uint8_t*, size_t n) {
    if (direction == PortDirection::Sent) pieces.push_back(n);
  });
  const std::vector<uint8_t> data = Bytes(3000);
  EXPECT_EQ(link_.Write(data.data(), 3000), 3000);
  EXPECT_EQ(pieces, (std::vector<size_t>{1024, 1024, 952}));
  ASSERT_TRUE(printer->WaitForBytes(3000, 5s));
  EXPECT_EQ(printer->Received(), data);
}

TEST_F(PortLink, EmptyWritesSendNothingOnEveryKind) {
  auto serial = StartPtySim();
  auto parallel = StartPtySim();
  auto tcp = StartTcpSim("127.0.0.10");
  const std::pair<PortConfig, sim::PrinterSim*> links[] = {
      {SerialConfig(serial->PtyPath()), serial.get()},
      {ParallelConfig(parallel->PtyPath()), parallel.get()},
      {TcpConfig(0x7F00000A), tcp.get()},
  };
  for (const auto& [config, printer] : links) {
    SCOPED_TRACE(static_cast<int32_t>(config.kind));
    ASSERT_TRUE(link_.Open(config));
    EXPECT_EQ(link_.Write("abc", 0), 0);
    EXPECT_EQ(link_.Write(nullptr, 3), 0);
    EXPECT_EQ(link_.Write("abc", 3), 3);
    EXPECT_TRUE(printer->WaitForBytes(3, 2s));
    EXPECT_EQ(link_.Close(), 0);
    EXPECT_EQ(printer->Received().size(), 3u);
  }
}

TEST_F(PortLink, SerialReadWaitsOutTheWindowWhenNothingArrives) {
  auto printer = StartPtySim();
  ASSERT_TRUE(link_.Open(SerialConfig(printer->PtyPath())));
  uint8_t buffer[16];
  const auto start = Clock::now();
  EXPECT_EQ(link_.Read(buffer, sizeof buffer), 0);
  EXPECT_GE(SecondsSince(start), 3.0);
}

TEST_F(PortLink, ReadReturnsTheFirstBytesThatArriveWithinTheWindow) {
  const sim::Options options = AnswersAfterASecond();
  auto serial = StartPtySim(options);
  auto tcp = StartTcpSim("127.0.0.11", options);
  for (const PortConfig& config : {SerialConfig(serial->PtyPath()), TcpConfig(0x7F00000B)}) {
    SCOPED_TRACE(static_cast<int32_t>(config.kind));
    ASSERT_TRUE(link_.Open(config));
    std::vector<uint8_t> received;
    link_.SetTrace([&](PortDirection direction, const uint8_t* data, size_t n) {
      if (direction == PortDirection::Received) received.assign(data, data + n);
    });
    ASSERT_EQ(link_.Write("\x1D\x49\x44", 3), 3);
    uint8_t buffer[64] = {};
    const auto start = Clock::now();
    EXPECT_EQ(link_.Read(buffer, sizeof buffer), 5);
    const double took = SecondsSince(start);
    EXPECT_GE(took, 0.9);
    EXPECT_LT(took, 2.5);  // returned on arrival, not at the end of the window
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer)), "MODEL");
    EXPECT_EQ(received, (std::vector<uint8_t>{'M', 'O', 'D', 'E', 'L'}));
    link_.Close();
  }
}

// The operator's stop ends a read at once as though nothing came, though the printer would answer:
// a read is the only wait before anything goes out.
TEST_F(PortLink, AStopAskedForEndsTheReadWithNothing) {
  const sim::Options options = AnswersAfterASecond();
  auto serial = StartPtySim(options);
  auto tcp = StartTcpSim("127.0.0.29", options);
  const struct {
    PortConfig config;
    int32_t nothing;
  } cases[] = {{SerialConfig(serial->PtyPath()), 0}, {TcpConfig(0x7F00001D), -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int32_t>(c.config.kind));
    bool stop = false;
    link_.SetStopCheck([&stop] { return stop; });
    ASSERT_TRUE(link_.Open(c.config));
    ASSERT_EQ(link_.Write("\x1D\x49\x44", 3), 3);
    stop = true;
    uint8_t buffer[64] = {};
    EXPECT_EQ(link_.Read(buffer, sizeof buffer), c.nothing);
    link_.Close();
  }
}

TEST_F(PortLink, TcpReadReportsSilenceAsMinusOneAndAHangUpAsZero) {
  auto silent = StartTcpSim("127.0.0.12");
  ASSERT_TRUE(link_.Open(TcpConfig(0x7F00000C)));
  uint8_t buffer[16];
  const auto start = Clock::now();
  EXPECT_EQ(link_.Read(buffer, sizeof buffer), -1);
  EXPECT_GE(SecondsSince(start), 3.2);

  sim::Options dropping;
  dropping.faults.drop = true;
  auto dropper = StartTcpSim("127.0.0.13", dropping);
  ASSERT_TRUE(link_.Open(TcpConfig(0x7F00000D)));
  EXPECT_EQ(link_.Read(buffer, sizeof buffer), 0);
}

TEST_F(PortLink, UnknownKindFailsAndLeavesTheLinkClosed) {
  auto printer = StartPtySim();
  ASSERT_TRUE(link_.Open(SerialConfig(printer->PtyPath())));
  PortConfig config;
  config.kind = static_cast<PortKind>(4);
  EXPECT_EQ(OpenFailure(link_.Open(config)), PortOpenError::NoDevice);
  EXPECT_EQ(link_.Close(), 1);
  ASSERT_NE(link_.LastOpenFailure(), nullptr);
}

TEST_F(PortLink, TcpOpenWhereNothingListensFailsThenTheNextOpenStartsCleanly) {
  PortConfig nobody = TcpConfig(0x7F00000E);  // 127.0.0.14: no printer there
  const auto start = Clock::now();
  EXPECT_EQ(OpenFailure(link_.Open(nobody)), PortOpenError::NotAccepted);
  EXPECT_LE(SecondsSince(start), 3.5);
  EXPECT_EQ(link_.Close(), 1);
  ASSERT_NE(link_.LastOpenFailure(), nullptr);
  EXPECT_EQ(link_.LastOpenFailure()->device, "127.0.0.14:9100");
  EXPECT_EQ(link_.LastOpenFailure()->reason, "Connection refused");

  auto printer = StartTcpSim("127.0.0.15");
  ASSERT_TRUE(link_.Open(TcpConfig(0x7F00000F)));
  EXPECT_EQ(link_.LastOpenFailure(), nullptr);
  EXPECT_EQ(link_.Write("ok", 2), 2);
  EXPECT_TRUE(printer->WaitForBytes(2, 2s));
}

TEST_F(PortLink, CloseTwiceClosesOnce) {
  auto printer = StartTcpSim("127.0.0.16");
  ASSERT_TRUE(link_.Open(TcpConfig(0x7F000010)));
  EXPECT_EQ(link_.Close(), 0);
  EXPECT_EQ(link_.Close(), 1);
}

// A link is its caller's: two open at once each keep the devices, taps and last open failure they
// were given, and a third link's taps hear neither.
// Addresses: 127.0.0.25 (a printer), 127.0.0.26 (nothing listens).
TEST_F(PortLink, TwoLinksKeepTheirDevicesTapsAndFailuresApart) {
  auto serial = StartPtySim();
  auto tcp = StartTcpSim("127.0.0.25");
  size_t heardByThird = 0;
  link_.SetTrace([&](PortDirection, const uint8_t*, size_t n) { heardByThird += n; });
  ::PortLink first({}, DeviceVariables{{{"VANTORN_COM3", serial->PtyPath()}}});
  ::PortLink second;
  std::string firstSent;
  first.SetTrace([&](PortDirection direction, const uint8_t* data, size_t n) {
    if (direction == PortDirection::Sent) firstSent.append(reinterpret_cast<const char*>(data), n);
  });
  std::vector<PortEnding> secondClosed;
  second.SetCloseTrace([&](PortEnding ending) { secondClosed.push_back(ending); });

  ASSERT_TRUE(first.Open(FillPortConfig("COM3", "COM3", 0, 115200, 0)));
  const Result<void, PortOpenError> refused = second.Open(TcpConfig(0x7F00001A));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.failure().code, PortOpenError::NotAccepted);
  EXPECT_EQ(refused.failure().reason, "127.0.0.26:9100: Connection refused");
  ASSERT_NE(second.LastOpenFailure(), nullptr);
  EXPECT_EQ(first.LastOpenFailure(), nullptr);
  ASSERT_TRUE(second.Open(TcpConfig(0x7F000019)));

  EXPECT_EQ(first.Write("one", 3), 3);
  EXPECT_EQ(second.Write("two", 3), 3);
  ASSERT_TRUE(serial->WaitForBytes(3, 2s));
  ASSERT_TRUE(tcp->WaitForBytes(3, 2s));
  EXPECT_EQ(serial->Received(), (std::vector<uint8_t>{'o', 'n', 'e'}));
  EXPECT_EQ(tcp->Received(), (std::vector<uint8_t>{'t', 'w', 'o'}));
  EXPECT_EQ(firstSent, "one");
  EXPECT_EQ(first.Close(), 0);
  EXPECT_TRUE(secondClosed.empty());
  EXPECT_EQ(second.Close(), 0);
  EXPECT_EQ(secondClosed, std::vector<PortEnding>{PortEnding::Closed});
  EXPECT_EQ(heardByThird, 0u);
}

TEST_F(PortLink, OpeningAgainClosesTheOpenLinkFirst) {
  auto first = StartPtySim();
  auto second = StartTcpSim("127.0.0.17");
  ASSERT_TRUE(link_.Open(SerialConfig(first->PtyPath())));
  ASSERT_TRUE(link_.Open(TcpConfig(0x7F000011)));
  // The serial line is free again: another program can lock it.
  const int fd = open(first->PtyPath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  close(fd);
}

TEST_F(PortLink, ASerialPortHeldByAnotherProgramCannotBeOpened) {
  auto printer = StartPtySim();
  const int holder = open(printer->PtyPath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(OpenFailure(link_.Open(SerialConfig(printer->PtyPath()))), PortOpenError::NoDevice);
  ASSERT_NE(link_.LastOpenFailure(), nullptr);
  EXPECT_EQ(link_.LastOpenFailure()->device, printer->PtyPath());
  EXPECT_EQ(link_.LastOpenFailure()->reason, "in use by another program");
  close(holder);
  EXPECT_TRUE(link_.Open(SerialConfig(printer->PtyPath())));
}

TEST_F(PortLink, MissingDevicesFailWithOneAndSayWhy) {
  TempDir root;
  SetDeviceVariable("VANTORN_SYSFS_ROOT", (root / "sys").c_str());
  SetDeviceVariable("VANTORN_DEV_ROOT", (root / "dev").c_str());
  EXPECT_EQ(OpenFailure(link_.Open(UsbConfig())), PortOpenError::NoDevice);
  EXPECT_EQ(link_.LastOpenFailure()->reason, "no USB printer found");
  SetDeviceVariable("VANTORN_SYSFS_ROOT", nullptr);
  SetDeviceVariable("VANTORN_DEV_ROOT", nullptr);

  EXPECT_EQ(OpenFailure(link_.Open(SerialConfig(root / "ttyS-absent"))), PortOpenError::NoDevice);
  EXPECT_EQ(link_.LastOpenFailure()->device, root / "ttyS-absent");
  EXPECT_EQ(link_.LastOpenFailure()->reason, "no such device");
  EXPECT_EQ(OpenFailure(link_.Open(ParallelConfig(root / "lp-absent"))), PortOpenError::NoDevice);
  EXPECT_EQ(link_.Close(), 1);
}

// A port writes to a device node and to nothing else: a file, a FIFO or a folder in its place is
// refused on every device port kind, for every user, and a file is left as it was.
TEST_F(PortLink, OnlyACharacterDeviceIsOpened) {
  TempDir root;
  const std::string file = root / "file";
  std::ofstream(file) << "kept";
  ASSERT_EQ(mkfifo((root / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((root / "folder").c_str(), 0755), 0);
  const UsbRoots usb =
      testing_support::AddFakeUsbPrinter(root / "usb", {"lp0", "f00d", "0001", "", file});
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {{file, "not a device but a regular file"},
               {root / "fifo", "not a device but a FIFO"},
               {root / "folder", "not a device but a folder"}};
  for (const auto& c : cases) {
    for (const PortConfig& config : {SerialConfig(c.path), ParallelConfig(c.path)}) {
      SCOPED_TRACE(c.path + " as " + config.name);
      EXPECT_EQ(OpenFailure(link_.Open(config)), PortOpenError::NoDevice);
      ASSERT_NE(link_.LastOpenFailure(), nullptr);
      EXPECT_EQ(link_.LastOpenFailure()->device, c.path);
      EXPECT_EQ(link_.LastOpenFailure()->reason, c.reason);
    }
  }
  SetDeviceVariable("VANTORN_SYSFS_ROOT", usb.sysfs.c_str());
  SetDeviceVariable("VANTORN_DEV_ROOT", usb.dev.c_str());
  EXPECT_EQ(OpenFailure(link_.Open(UsbConfig())), PortOpenError::NoDevice);
  EXPECT_EQ(link_.LastOpenFailure()->reason, "not a device but a regular file");
  SetDeviceVariable("VANTORN_SYSFS_ROOT", nullptr);
  SetDeviceVariable("VANTORN_DEV_ROOT", nullptr);
  EXPECT_EQ(testing_support::FileText(file), "kept");
}

// A run as root takes a device from the environment only where no other user put the name or may
// change the folder it is in, and then does not fall back to the port's usual device. The
// pseudo-terminal and a link to it in a folder of root's own are taken.
TEST_F(PortLink, AsRootAVariableAnotherUserCouldRedirectIsNotUsed) {
  if (geteuid() != 0) GTEST_SKIP() << "the check is a run as root's";
  auto printer = StartPtySim();
  TempDir root;
  const std::string shared = root / "shared";
  ASSERT_EQ(mkdir(shared.c_str(), 0755), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  ASSERT_EQ(symlink(printer->PtyPath().c_str(), (shared + "/tty").c_str()), 0);
  const std::string planted = root / "planted";
  ASSERT_EQ(symlink(printer->PtyPath().c_str(), planted.c_str()), 0);
  ASSERT_EQ(lchown(planted.c_str(), 1, 1), 0);
  const std::string own = root / "own";
  ASSERT_EQ(symlink(printer->PtyPath().c_str(), own.c_str()), 0);

  const struct {
    std::string path;
    std::string why;  // "" when it is taken
  } cases[] = {
      {shared + "/tty", shared + " may be changed by other users (mode 1777)"},
      // Whoever may make the missing folder may make it lead anywhere.
      {shared + "/by-id/tty", shared + " may be changed by other users (mode 1777)"},
      {planted, planted + " belongs to " + OwnerName(1) + ", not to root"},
      {own, ""},
      {printer->PtyPath(), ""},
  };
  for (const auto& c : cases) {
    for (const PortConfig& config : {SerialConfig(c.path), ParallelConfig(c.path)}) {
      SCOPED_TRACE(c.path + " as " + config.name);
      if (c.why.empty()) {
        EXPECT_TRUE(link_.Open(config));
        continue;
      }
      EXPECT_EQ(OpenFailure(link_.Open(config)), PortOpenError::NoDevice);
      ASSERT_NE(link_.LastOpenFailure(), nullptr);
      EXPECT_EQ(link_.LastOpenFailure()->device, "");
      EXPECT_EQ(link_.LastOpenFailure()->reason, "VANTORN_" + std::string(config.name) + "=" +
                                                     c.path +
                                                     " is not used by a run as root: " + c.why);
    }
  }
  EXPECT_EQ(link_.Close(), 0);
}

// While the line is held the write waits, and tells its ticks meanwhile with what it has had
// taken so far, so that a progress line keeps moving.
TEST_F(PortLink, XoffPausesTheSerialWriteUntilXon) {
  TempDir dir;
  const std::string events = dir / "events";
  auto printer = OpenLineThatSendsXoff(1, 1000ms, events);
  ASSERT_TRUE(printer->WaitForLineHeld(2s));
  std::vector<int64_t> ticks;
  link_.SetWriteTick([&ticks](int64_t accepted) { ticks.push_back(accepted); });
  const std::vector<uint8_t> data = Bytes(3000);
  EXPECT_EQ(link_.Write(data.data(), 3000), 3000);
  ASSERT_TRUE(printer->WaitForBytes(3001, 5s));
  ASSERT_FALSE(ticks.empty()) << "a write held for a second told no tick";
  EXPECT_TRUE(std::is_sorted(ticks.begin(), ticks.end()));
  EXPECT_LT(ticks.back(), 3000);
  printer->Stop();
  // The printer's own account: nothing of the write reached it between its XOFF and its XON.
  std::vector<std::string> order;
  std::istringstream lines(testing_support::FileText(events));
  for (std::string line; std::getline(lines, line);) {
    for (const char* name : {"bytes", "xoff", "xon"}) {
      if (line.find("\"event\":\"" + std::string(name) + "\"") != std::string::npos) {
        if (order.empty() || order.back() != name) order.emplace_back(name);
      }
    }
  }
  EXPECT_EQ(order, (std::vector<std::string>{"bytes", "xoff", "xon", "bytes"}));
}

TEST_F(PortLink, WithoutFlowControlXoffIsJustAByte) {
  auto printer = OpenLineThatSendsXoff(0, 10000ms);
  uint8_t xoff = 0;
  EXPECT_EQ(link_.Read(&xoff, 1), 1);
  EXPECT_EQ(xoff, 0x13);
  const std::vector<uint8_t> data = Bytes(3000);
  EXPECT_EQ(link_.Write(data.data(), 3000), 3000);
  EXPECT_TRUE(printer->WaitForBytes(3001, 5s));
}

TEST_F(PortLink, ASerialPieceTimesOutWhenThePrinterStopsReading) {
  sim::Options options;
  options.faults.stall = true;
  auto printer = StartPtySim(options);
  ASSERT_TRUE(link_.Open(SerialConfig(printer->PtyPath(), 0)));
  const std::vector<uint8_t> piece = Bytes(1024);
  // The line's buffers take a while to fill; the first piece they cannot hold waits out the
  // write time-out and comes back short.
  for (int i = 0; i < 1000; ++i) {
    const auto start = Clock::now();
    const int32_t written = link_.Write(piece.data(), 1024);
    if (written < 1024) {
      EXPECT_GE(SecondsSince(start), 4.9);
      return;
    }
  }
  FAIL() << "the line never backed up";
}

TEST_F(PortLink, ParallelWritesReachThePrinterAsTheyAre) {
  auto printer = StartPtySim();
  ASSERT_TRUE(link_.Open(ParallelConfig(printer->PtyPath())));
  const std::vector<uint8_t> data = Bytes(3000);
  EXPECT_EQ(link_.Write(data.data(), 3000), 3000);
  ASSERT_TRUE(printer->WaitForBytes(3000, 5s));
  EXPECT_EQ(printer->Received(), data);
}

class UsbLink : public PortLink {
 protected:
  // A USB printer whose node is the simulator's pseudo-terminal.
  std::unique_ptr<sim::PrinterSim> Attach(sim::Options options = {}) {
    auto printer = StartPtySim(std::move(options));
    const UsbRoots roots = testing_support::AddFakeUsbPrinter(
        root_.path(), {"lp0", "f00d", "0001", "MFG:Test;", printer->PtyPath()});
    SetDeviceVariable("VANTORN_SYSFS_ROOT", roots.sysfs.c_str());
    SetDeviceVariable("VANTORN_DEV_ROOT", roots.dev.c_str());
    return printer;
  }
  TempDir root_;
};

// The fake trees are a run as root's only while they are root's alone: one that another user
// owns or may change finds no printer, and the open says which variable is not used and why.
TEST_F(UsbLink, AsRootATreeAnotherUserCouldChangeIsNotUsed) {
  if (geteuid() != 0) GTEST_SKIP() << "the check is a run as root's";
  auto printer = Attach();
  const std::string sysfs = root_ / "sys";
  const std::string dev = root_ / "dev";
  ASSERT_TRUE(link_.Open(UsbConfig()));

  ASSERT_EQ(chmod(sysfs.c_str(), 0775), 0);
  EXPECT_TRUE(ListUsbPrinters(UsbRootsOf(link_.Devices())).empty());
  EXPECT_EQ(OpenFailure(link_.Open(UsbConfig())), PortOpenError::NoDevice);
  EXPECT_EQ(link_.LastOpenFailure()->reason, "VANTORN_SYSFS_ROOT=" + sysfs +
                                                 " is not used by a run as root: " + sysfs +
                                                 " may be changed by other users (mode 0775)");
  ASSERT_EQ(chmod(sysfs.c_str(), 0755), 0);

  ASSERT_EQ(chown(dev.c_str(), 1, 1), 0);
  EXPECT_EQ(OpenFailure(link_.Open(UsbConfig())), PortOpenError::NoDevice);
  EXPECT_EQ(link_.LastOpenFailure()->reason, "VANTORN_DEV_ROOT=" + dev +
                                                 " is not used by a run as root: " + dev +
                                                 " belongs to " + OwnerName(1) + ", not to root");
}

TEST_F(UsbLink, WritesTheWholeBufferAndReadsTheReply) {
  sim::Options options;
  options.profile.exchanges = {{{0x1B, 0x3D, 0x01}, {0x01}}};
  auto printer = Attach(options);
  ASSERT_TRUE(link_.Open(UsbConfig()));
  EXPECT_EQ(link_.Write("\x1B\x3D\x01", 3), 3);
  uint8_t reply = 0;
  EXPECT_EQ(link_.Read(&reply, 1), 1);
  EXPECT_EQ(reply, 0x01);
}

TEST_F(UsbLink, AStalledPrinterTimesTheWriteOut) {
  sim::Options options;
  options.faults.stall = true;
  auto printer = Attach(options);
  ASSERT_TRUE(link_.Open(UsbConfig()));
  const std::vector<uint8_t> data = Bytes(1 << 20);  // more than the line's buffers hold
  const auto start = Clock::now();
  EXPECT_EQ(link_.Write(data.data(), static_cast<int32_t>(data.size())), -1);
  EXPECT_GE(SecondsSince(start), 4.9);
}

TEST_F(UsbLink, AVanishedPrinterFailsTheWrite) {
  auto printer = Attach();
  ASSERT_TRUE(link_.Open(UsbConfig()));
  printer->Stop();  // the other end of the line goes away, as an unplugged printer does
  EXPECT_EQ(link_.Write("abc", 3), -1);
}

// A printer that answers our probes but never takes another byte is wedged, not busy: the write
// gives up once it has taken nothing for the wedge time, and the link says why. The wedge time is
// the link's: a short one here.
TEST_F(PortLink, ATcpWriteToAPrinterThatStopsReadingForGoodFailsAsWedged) {
  sim::Options options;
  options.faults.stall = true;
  auto printer = StartTcpSim("127.0.0.18", options);
  LinkTimings timings;
  timings.peer.wedged = 2s;
  ::PortLink link(timings);
  ASSERT_TRUE(link.Open(TcpConfig(0x7F000012)));
  const std::vector<uint8_t> data = Bytes(32 << 20);  // far beyond the sockets' buffers
  const auto start = Clock::now();
  EXPECT_EQ(link.Write(data.data(), static_cast<int32_t>(data.size())), 0);
  EXPECT_GE(Clock::now() - start, timings.peer.wedged);
  EXPECT_EQ(link.EndingSoFar(), PortEnding::PeerWedged);
}

// A printer busy for 8 s part-way through (writing its flash, printing) is waited for, told as
// busy meanwhile, and gets every byte.
TEST_F(PortLink, ATcpPrinterThatStopsReadingForAWhileGetsEveryByte) {
  sim::Options options;
  options.faults.busyAfter = 100'000;
  options.faults.busyHold = 8s;
  auto printer = StartTcpSim("127.0.0.19", options);
  ASSERT_TRUE(link_.Open(TcpConfig(0x7F000013)));
  std::chrono::milliseconds longest{0};
  link_.SetBusyNotice([&](std::chrono::milliseconds idle) { longest = std::max(longest, idle); });
  const std::vector<uint8_t> data = Bytes(327'687);
  EXPECT_EQ(link_.Write(data.data(), static_cast<int32_t>(data.size())), 327'687);
  EXPECT_EQ(link_.Drain(), 0);
  link_.SetBusyNotice({});
  EXPECT_EQ(link_.EndingSoFar(), PortEnding::Closed);
  ASSERT_TRUE(printer->WaitForBytes(data.size(), 5s));
  EXPECT_EQ(printer->Received(), data);
  EXPECT_GE(longest, 5s);
}

}  // namespace
