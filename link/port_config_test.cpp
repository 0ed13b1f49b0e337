/*
 * Runs tables of port names and numbers through the port rules and compares the kind, settings,
 * device, list spelling or time-out that comes back. The expected device paths are those of Linux.
 * Two tests go beyond text: one gives a file to another group, so it runs only as root, and the
 * other opens a pseudo-terminal to have a character device without hardware. SCOPED_TRACE or a
 * streamed name tells which row of a table failed.
 */
#include "link/port_config.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/fd_channel_posix.h"
#include "link/port_devices.h"
#include "link/port_link.h"
#include "link/port_names.h"
#include "testing/temp_dir.h"

namespace {

// A row holds the two texts handed to FillPortConfig, then the fields expected back. The last,
// name, is the expected config.name, which for a network printer is the formatted address and not
// portName.
struct FillCase {
  const char* portName;
  const char* listText;
  PortKind kind;
  int32_t baudOrPort;
  int32_t flowControl;
  const char* name;
};

TEST(FillPortConfig, KindFollowsTheFirstThreeLettersOfTheList) {
  const uint32_t ip = 0x7F000005;  // 127.0.0.5
  const FillCase cases[] = {
      {"COM1", "COM1", PortKind::Serial, 115200, 1, "COM1"},
      {"COM3", "com3", PortKind::Serial, 115200, 1, "COM3"},
      {"LPT2", "LPT2", PortKind::Parallel, 0, 0, "LPT2"},
      {"TCP/IP", "TCP/IP", PortKind::Tcp, 9100, 0, "127.0.0.5"},
      {"tcp/ip", "tcp/ip", PortKind::Tcp, 9100, 0, "127.0.0.5"},
      {"USB", "USB", PortKind::Usb, 0, 0, "USB"},
      {"", "", PortKind::Usb, 0, 0, ""},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.listText);
    // Every row passes the same address, baud 115200 and flow control 1, so the expected values
    // show what each kind keeps: a serial port takes both numbers, LPT2 gets 0 and 0, and TCP/IP
    // gets 9100 in place of the baud.
    const PortConfig config = FillPortConfig(c.portName, c.listText, ip, 115200, 1);
    EXPECT_EQ(config.kind, c.kind);
    EXPECT_EQ(config.baudOrPort, c.baudOrPort);
    EXPECT_EQ(config.flowControl, c.flowControl);
    EXPECT_STREQ(config.name, c.name);
    // LineBytesPerSecond depends on this framing: its ten bits per byte are a start bit, eight
    // data bits and a stop bit, with no parity bit.
    if (c.kind == PortKind::Serial) {
      EXPECT_EQ(config.dataBits, 8);
      EXPECT_EQ(config.parity, 0);
      EXPECT_EQ(config.stopBits, 0);
    }
  }
}

TEST(FillPortConfig, LongNamesAreCutToTheRecord) {
  const std::string longName(400, 'x');
  const PortConfig config = FillPortConfig(longName, "USB", 0, 0, 0);
  // Building the string from config.name stops at the first NUL, so this checks the ending as well
  // as the cut: 255 of the 400 characters remain.
  EXPECT_EQ(std::string(config.name), longName.substr(0, 255));
}

TEST(FormatIpAddress, MostSignificantByteFirst) {
  EXPECT_EQ(FormatIpAddress(0), "0.0.0.0");
  // The bytes 7F, A8, 01 and 64 are 127, 168, 1 and 100. All four differ, so a swapped byte order
  // would show.
  EXPECT_EQ(FormatIpAddress(0x7FA80164), "127.168.1.100");
  EXPECT_EQ(FormatIpAddress(0xFFFFFFFF), "255.255.255.255");
}

TEST(SerialWriteTimeout, GrowsWithTheDataOnlyAtSlowRates) {
  const struct {
    int32_t baud;
    int64_t perByte;
  } cases[] = {{2400, 8}, {4800, 4}, {9600, 2}, {19200, 1}, {38400, 0}, {115200, 0}, {230400, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.baud);
    EXPECT_EQ(SerialWriteTimeout(c.baud, 0).count(), 5000);
    // The extra per byte is 19200 / baud in whole milliseconds: 1024 bytes at 9600 get 5000 + 1024
    // * 2 = 7048 ms, while from 38400 up the division gives 0 and only the base is left.
    EXPECT_EQ(SerialWriteTimeout(c.baud, 1024).count(), 5000 + 1024 * c.perByte);
  }
}

TEST(PortDevicePath, MapsWindowNamesToDevices) {
  const DeviceVariables none;
  EXPECT_EQ(PortDevicePath("COM1", none), "/dev/ttyS0");
  EXPECT_EQ(PortDevicePath("COM9", none), "/dev/ttyS8");
  EXPECT_EQ(PortDevicePath("LPT3", none), "/dev/lp2");
  // These give no device because the prefix must match in capitals and be followed by digits
  // alone, with a value of at least 1.
  for (const char* other : {"USB", "TCP/IP", "COM", "COM0", "COMX", "com1", "LPT1:", ""}) {
    EXPECT_EQ(PortDevicePath(other, none), "") << other;
  }
  // The named device need not exist: DeviceVariable returns the path unopened, and in a run as
  // root a missing node is no objection once its folder passes.
  EXPECT_EQ(PortDevicePath("COM1", {{{"VANTORN_COM1", "/dev/ttyUSB0"}}}), "/dev/ttyUSB0");
}

}  // namespace

// The hint for a device the user may not open names a group only where joining it would help.
TEST(PermissionHint, NamesAGroupOnlyWhereJoiningItGrantsAccess) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another group takes root";
  // getgrnam returns static storage that a later getgrgid, as in DeviceGroupName, may overwrite.
  // The table below therefore copies gr_gid before the first call under test.
  const group* dialout = getgrnam("dialout");
  ASSERT_NE(dialout, nullptr);
  testing_support::TempDir dir;
  const struct {
    gid_t group;
    mode_t mode;
    const char* joinable;
  } cases[] = {
      {0, 0660, ""},  // root's group: nothing to join
      {dialout->gr_gid, 0660, "dialout"},
      {dialout->gr_gid, 0600, ""},  // the group may not use it either
      {dialout->gr_gid, 0640, ""},
  };
  for (const auto& c : cases) {
    const std::string device = dir / "ttyTEST";
    // A plain file can stand for the device, since GroupGrantingAccess reads only the owning group
    // and the mode bits. Rows share the path, and root can reopen it whatever mode the last row
    // left.
    std::ofstream(device).put('x');
    ASSERT_EQ(chown(device.c_str(), 0, c.group), 0);
    ASSERT_EQ(chmod(device.c_str(), c.mode), 0);
    // The mode prints in decimal, so 0660 shows as 432.
    SCOPED_TRACE(std::to_string(c.group) + " " + std::to_string(c.mode));
    EXPECT_EQ(GroupGrantingAccess(device), c.joinable);
    // The error is passed in instead of coming from a real open, because root would not be refused
    // by these modes.
    const std::string hint = DescribeOpenError(device, EACCES).hint;
    if (*c.joinable != '\0') {
      EXPECT_NE(hint.find("usermod -aG dialout"), std::string::npos) << hint;
    } else {
      EXPECT_EQ(hint.find("usermod"), std::string::npos) << hint;
      EXPECT_NE(hint.find("root's alone"), std::string::npos) << hint;
    }
  }
}

// The port list's rule: the letters in any case, as an entry a technician typed in lower case
// still names its port; an address or no text names no kind, and each caller says what it means.
TEST(PortKindOf, FirstThreeLettersInAnyCase) {
  // COM12 shows that text after the three letters does not change the kind. A device path counts
  // as serial, but the same text without its leading slash has no kind.
  const struct {
    std::string_view name;
    std::optional<PortKind> kind;
  } cases[] = {
      {"COM1", PortKind::Serial},
      {"com9", PortKind::Serial},
      {"LPT3", PortKind::Parallel},
      {"lpt1", PortKind::Parallel},
      {"USB", PortKind::Usb},
      {"Usb", PortKind::Usb},
      {"TCP/IP", PortKind::Tcp},
      {"tcp/ip", PortKind::Tcp},
      {"127.0.0.5", std::nullopt},
      {"CO", std::nullopt},
      {"", std::nullopt},
      {"COM12", PortKind::Serial},
      {"/dev/ttyUSB0", PortKind::Serial},
      {"dev/ttyUSB0", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(PortKindOf(c.name), c.kind) << c.name;
}

// A technician's name for a port, as the list spells it: the list's entries in any case and any
// serial port the system may number, nothing else.
TEST(PortNamed, SpellsTheListsEntriesAndTheSystemsSerialPorts) {
  const struct {
    std::string_view typed;
    std::optional<std::string> named;
  } cases[] = {
      {"com1", "COM1"},
      {"Com12", "COM12"},
      {"COM256", "COM256"},
      {"lpt2", "LPT2"},
      {"tcp/ip", "TCP/IP"},
      {"COM257", std::nullopt},
      {"COM0", std::nullopt},
      {"COM012", std::nullopt},
      {"COM1x", std::nullopt},
      {"COM", std::nullopt},
      {"LPT4", std::nullopt},
      {"TCP", std::nullopt},
      {"/dev/ttyUSB0", std::nullopt},
  };
  // A device path is no list entry, so PortNamed gives nullopt for it although PortKindOf calls it
  // serial.
  for (const auto& c : cases) EXPECT_EQ(PortNamed(c.typed), c.named) << c.typed;
  const std::vector<std::string> more{"COM12", "COM15"};
  const std::vector<std::string> list = PortListItems(more);
  // The extra ports go in behind COM9 at index 8, which moves LPT1 from index 9 to 11 and leaves
  // TCP/IP last.
  ASSERT_EQ(list.size(), kPortItems.size() + 2);
  EXPECT_EQ(list[8], "COM9");
  EXPECT_EQ(list[9], "COM12");
  EXPECT_EQ(list[10], "COM15");
  EXPECT_EQ(list[11], "LPT1");
  EXPECT_EQ(list.back(), "TCP/IP");
}

// A port named by its path is the character device it leads to; the link's own checks make a
// path that is not one, or that is not there, no port.
TEST(SerialDevicePath, FollowsLinksToACharacterDevice) {
  // O_NOCTTY keeps the terminal from becoming this process's controlling one. The master stays
  // open to the end of the test, since the device at the other end lasts only as long as it does.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string pty = ptsname(master);
  testing_support::TempDir dir;
  const std::string byId = dir / "usb-Adapter-if00-port0";
  ASSERT_EQ(symlink(pty.c_str(), byId.c_str()), 0);
  // Both names must give the same path, because SerialDevicePath returns what realpath resolves
  // and not the name it was given.
  for (const std::string& named : {pty, byId}) {
    const Result<std::string, DevicePathError> device = SerialDevicePath(named);
    ASSERT_TRUE(device) << device.failure().reason;
    EXPECT_EQ(device.value(), pty);
    EXPECT_EQ(PortDevicePath(named, {}), pty);
  }
  const std::string plain = dir / "plain";
  std::ofstream(plain).put('x');
  const std::string folder = dir / "folder";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  // The missing path fails in realpath, the file and the folder at the character device check. In
  // a run as root the ownership check comes first, so the temporary folder must pass it for
  // kNotADevice to be the answer.
  for (const std::string& named : {plain, dir / "missing", folder}) {
    const Result<std::string, DevicePathError> device = SerialDevicePath(named);
    ASSERT_FALSE(device) << named;
    EXPECT_EQ(device.failure().code, DevicePathError::kNotADevice) << named;
  }
  close(master);
}
