// Finding the printers on a network: many addresses tried at once, each printer given the
// identification exchange and nothing more.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "printer/identify_result.h"
#include "util/result.h"

// An IPv4 network: its first address and prefix length.
struct Network {
  uint32_t base = 0;
  int prefix = 32;
  bool operator==(const Network&) const = default;
};

// The addresses a scan tries for one target: first to last, both included.
struct ScanRange {
  uint32_t first = 0;
  uint32_t last = 0;
  bool operator==(const ScanRange&) const = default;
};

// What a network lends a scan: every address but, from /30 down, the network's own address and
// its broadcast address, which no printer has.
ScanRange RangeOf(const Network& network);
std::vector<uint32_t> HostsOf(const ScanRange& range);

// "192.168.0.0/24" (any address inside, "192.168.0.7/24", names the same network), one address,
// "192.168.0.7", or a range, "192.168.0.20-29" (the last number) or "192.168.0.250-192.168.1.9".
// nullopt with *error for other text, a range that runs backwards, or more than a /16's
// addresses.
std::optional<ScanRange> ParseScanTarget(std::string_view text, std::string* error);

// What a target covers, for a technician who named a network by an address inside it:
// "127.0.0.217 - 127.0.0.222", with why when that is not what the text seems to say
// ("127.0.0.216/29 less its network and broadcast addresses").
std::string DescribeScanTarget(std::string_view text, const ScanRange& range);

// An IPv4 address of one of this machine's interfaces.
struct InterfaceAddress {
  std::string name;  // "eth0"
  uint32_t address = 0;
  int prefix = 32;
};

// What a scan without ranges looks at for one interface: its network, or the /22 around the
// interface's address when the network is wider (narrowed says so).
struct InterfaceNetwork {
  std::string name;
  Network network;
  bool narrowed = false;
  bool operator==(const InterfaceNetwork&) const = default;
};

// The widest network an interface lends a scan without ranges: 1,022 addresses.
inline constexpr int kWidestInterfaceScan = 22;

// The networks of the interfaces, each once, in the order given; loopback addresses (127/8) and
// interfaces without neighbours (/31, /32) are left out.
std::vector<InterfaceNetwork> NetworksOfInterfaces(std::span<const InterfaceAddress> interfaces);

struct ScanOutcome {
  enum class Kind {
    NoPrinter,  // nothing accepted a connection on the printer port: refused or no answer in time
    InUse,      // another run of ours holds the address, or no lock for it can be taken (the
                // reason says which); it was not asked anything
    NoAnswer,   // a connection was accepted but the identification got no model token (or an
                // empty one: a reply that starts with a zero byte)
    Answered,
  };
  uint32_t address = 0;
  Kind kind = Kind::NoPrinter;
  std::string token;                    // Answered: the model token, never empty
  std::string reason;                   // InUse, NoAnswer: why, for the technician
  std::chrono::milliseconds answer{0};  // Answered: from the connect's start to the token
};

// The model token as a scan takes it: an empty one (a reply that starts with a zero byte or with
// blanks) fails with kNoModelReply, as no reply does, since a row without a model would be sent
// later runs all the same.
Result<std::string, ExchangeFailure> ScanToken(Result<std::string, ExchangeFailure> token);

struct ScanLimits {
  size_t inFlight = 64;                         // addresses being tried at the same time
  std::chrono::milliseconds connectWait{1000};  // a printer on the same network accepts sooner
};

// One outcome for each address, in the order given. Blocks until every address is done: about
// connectWait for each inFlight addresses where nothing answers, up to the identification's read
// windows (3.2 s and more) for a peer that accepts but stays silent.
std::vector<ScanOutcome> ScanTcpPrinters(std::span<const uint32_t> addresses,
                                         const ScanLimits& limits = {});
