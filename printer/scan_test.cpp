// The choice of addresses a scan tries: pure functions, no network. The scan itself is run
// against simulated printers by cli/discover_command_test.
#include "printer/scan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr uint32_t Ip(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  return a << 24 | b << 16 | c << 8 | d;
}

TEST(ScanTargets, ParseNetworksRangesAndAddressesAndRefuseTheRest) {
  struct Case {
    const char* text;
    std::optional<ScanRange> range;
    const char* covers = "";  // what a technician is told the target covers
  };
  for (const Case& c : {
           Case{"127.0.0.0/24", ScanRange{Ip(127, 0, 0, 1), Ip(127, 0, 0, 254)},
                "127.0.0.1 - 127.0.0.254 (127.0.0.0/24 less its network and broadcast addresses)"},
           // Any address inside names the network, which the line then says.
           Case{"127.0.0.220/29", ScanRange{Ip(127, 0, 0, 217), Ip(127, 0, 0, 222)},
                "127.0.0.217 - 127.0.0.222 (127.0.0.216/29 less its network and broadcast "
                "addresses)"},
           Case{"127.0.0.102", ScanRange{Ip(127, 0, 0, 102), Ip(127, 0, 0, 102)}, "127.0.0.102"},
           Case{"127.0.0.255/16", ScanRange{Ip(127, 0, 0, 1), Ip(127, 0, 255, 254)}},
           Case{"127.0.0.103/32", ScanRange{Ip(127, 0, 0, 103), Ip(127, 0, 0, 103)}, "127.0.0.103"},
           Case{"127.0.0.105/31", ScanRange{Ip(127, 0, 0, 104), Ip(127, 0, 0, 105)},
                "127.0.0.104 - 127.0.0.105 (127.0.0.104/31)"},
           Case{"127.0.0.220-229", ScanRange{Ip(127, 0, 0, 220), Ip(127, 0, 0, 229)},
                "127.0.0.220 - 127.0.0.229"},
           Case{"127.0.0.250-127.0.1.9", ScanRange{Ip(127, 0, 0, 250), Ip(127, 0, 1, 9)}},
           Case{"127.0.0.0-127.0.255.255", ScanRange{Ip(127, 0, 0, 0), Ip(127, 0, 255, 255)}},
           Case{"127.0.0.0-127.1.0.0", std::nullopt},  // more than a /16's addresses
           Case{"127.0.0.229-220", std::nullopt},      // backwards
           Case{"127.0.0.220-256", std::nullopt},
           Case{"127.0.0.220-", std::nullopt},
           Case{"127.0.0.220-2x", std::nullopt},
           Case{"127.0.0.0/15", std::nullopt},  // wider than a /16
           Case{"127.0.0.0/33", std::nullopt},
           Case{"127.0.0.0/", std::nullopt},
           Case{"127.0.0.0/2x", std::nullopt},
           Case{"127.0.0", std::nullopt},
           Case{"127.0.0.256", std::nullopt},
           Case{"127.0.0.104.2", std::nullopt},
           Case{"1127.0.0.104", std::nullopt},
           Case{"printer.local", std::nullopt},
           Case{"", std::nullopt},
       }) {
    std::string error;
    const std::optional<ScanRange> range = ParseScanTarget(c.text, &error);
    EXPECT_EQ(range, c.range) << c.text;
    EXPECT_EQ(error.empty(), c.range.has_value()) << c.text << ": " << error;
    if (range && *c.covers != '\0') {
      EXPECT_EQ(DescribeScanTarget(c.text, *range), c.covers);
    }
  }
}

TEST(ScanTargets, HostsLeaveOutTheNetworkAndBroadcastAddressesDownToASlashThirty) {
  const std::vector<uint32_t> hosts24 = HostsOf(RangeOf({Ip(127, 0, 0, 0), 24}));
  ASSERT_EQ(hosts24.size(), 254u);
  EXPECT_EQ(hosts24.front(), Ip(127, 0, 0, 1));
  EXPECT_EQ(hosts24.back(), Ip(127, 0, 0, 254));
  EXPECT_EQ(HostsOf(RangeOf({Ip(127, 0, 0, 104), 30})),
            (std::vector<uint32_t>{Ip(127, 0, 0, 105), Ip(127, 0, 0, 106)}));
  EXPECT_EQ(HostsOf(RangeOf({Ip(127, 0, 0, 104), 31})),
            (std::vector<uint32_t>{Ip(127, 0, 0, 104), Ip(127, 0, 0, 105)}));
  EXPECT_EQ(HostsOf(RangeOf({Ip(127, 0, 0, 109), 32})), std::vector<uint32_t>{Ip(127, 0, 0, 109)});
  EXPECT_EQ(HostsOf(RangeOf({Ip(127, 0, 0, 0), 16})).size(), 65534u);
  EXPECT_EQ(HostsOf({Ip(127, 0, 0, 0), Ip(127, 0, 255, 255)}).size(), 65536u);
}

// Without ranges the scan takes each interface's network, at most the /22 around its address;
// loopback, interfaces without neighbours and a second address on a network already taken add
// nothing. Loopback is what the choice leaves out, so the interfaces here stand on other networks:
// they are a list as the machine would report it, and nothing is scanned or connected to.
TEST(ScanTargets, InterfaceNetworksAreNarrowedToASlashTwentyTwoAndTakenOnce) {
  const std::vector<InterfaceAddress> interfaces{
      {"lo", Ip(127, 0, 0, 1), 8},       {"eth0", Ip(192, 168, 1, 23), 24},
      {"wlan0", Ip(10, 20, 30, 40), 16}, {"tun0", Ip(10, 8, 0, 2), 32},
      {"ptp0", Ip(10, 9, 0, 2), 31},     {"eth0:1", Ip(192, 168, 1, 200), 24},
      {"eth1", Ip(172, 16, 5, 9), 22},   {"eth2", Ip(100, 64, 200, 1), 0},
  };
  const std::vector<InterfaceNetwork> expected{
      {"eth0", {Ip(192, 168, 1, 0), 24}, false},
      {"wlan0", {Ip(10, 20, 28, 0), 22}, true},
      {"eth1", {Ip(172, 16, 4, 0), 22}, false},
      {"eth2", {Ip(100, 64, 200, 0), 22}, true},
  };
  EXPECT_EQ(NetworksOfInterfaces(interfaces), expected);
}

}  // namespace
