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

TEST(ScanTargets, ParseNetworksAndAddressesAndRefuseTheRest) {
  struct Case {
    const char* text;
    std::optional<Network> network;
  };
  for (const Case& c : {
           Case{"127.0.0.0/24", Network{Ip(127, 0, 0, 0), 24}},
           Case{"127.0.0.101/24", Network{Ip(127, 0, 0, 0), 24}},  // any address inside
           Case{"127.0.0.102", Network{Ip(127, 0, 0, 102), 32}},
           Case{"127.0.0.255/16", Network{Ip(127, 0, 0, 0), 16}},
           Case{"127.0.0.103/32", Network{Ip(127, 0, 0, 103), 32}},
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
    EXPECT_EQ(ParseScanTarget(c.text, &error), c.network) << c.text;
    EXPECT_EQ(error.empty(), c.network.has_value()) << c.text << ": " << error;
  }
}

TEST(ScanTargets, HostsLeaveOutTheNetworkAndBroadcastAddressesDownToASlashThirty) {
  const std::vector<uint32_t> hosts24 = HostsOf({Ip(127, 0, 0, 0), 24});
  ASSERT_EQ(hosts24.size(), 254u);
  EXPECT_EQ(hosts24.front(), Ip(127, 0, 0, 1));
  EXPECT_EQ(hosts24.back(), Ip(127, 0, 0, 254));
  EXPECT_EQ(HostsOf({Ip(127, 0, 0, 104), 30}),
            (std::vector<uint32_t>{Ip(127, 0, 0, 105), Ip(127, 0, 0, 106)}));
  EXPECT_EQ(HostsOf({Ip(127, 0, 0, 104), 31}),
            (std::vector<uint32_t>{Ip(127, 0, 0, 104), Ip(127, 0, 0, 105)}));
  EXPECT_EQ(HostsOf({Ip(127, 0, 0, 109), 32}), std::vector<uint32_t>{Ip(127, 0, 0, 109)});
  EXPECT_EQ(HostsOf({Ip(127, 0, 0, 0), 16}).size(), 65534u);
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
