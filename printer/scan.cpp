/*
 * Finds printers on a network by trying many TCP addresses at once. ParseScanTarget turns typed
 * text into an inclusive address range and NetworksOfInterfaces derives networks from the
 * machine's own interfaces; RangeOf and HostsOf expand these into single addresses.
 * ScanTcpPrinters shares the addresses among worker threads, each with its own link, and returns
 * one outcome per address in the order given. Addresses are handled as 32-bit numbers, widened to
 * 64 bits where a count or a loop could overflow.
 */
#include "printer/scan.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <thread>

#include "link/port_config.h"
#include "link/port_link.h"
#include "link/port_names.h"
#include "printer/identify.h"
#include "printer/identify_result.h"

namespace {

// A prefix length, so a smaller number is a wider network. It caps typed networks and dashed
// ranges alike at 65536 addresses.
constexpr int kWidestTarget = 16;

// Prefix 0 is handled apart because shifting a 32-bit value by 32 is undefined. For 24 the shift
// is 8, giving 0xFFFFFF00.
uint32_t Mask(int prefix) {
  return prefix == 0 ? 0 : ~uint32_t{0} << (32 - prefix);
}

using Clock = std::chrono::steady_clock;

// On the worker's own link, which has no taps: a scan's exchanges are not traced.
ScanOutcome Try(PortLink& link, uint32_t address, std::chrono::milliseconds connectWait) {
  ScanOutcome outcome;
  outcome.address = address;
  const PortConfig config = FillPortConfig(kTcpPortItem, kTcpPortItem, address, 0, 0);
  // Started before the connection is opened, so the reported answer time includes connecting.
  const Clock::time_point start = Clock::now();
  const Result<void, PortOpenError> opened = link.OpenForScan(config, connectWait);
  if (!opened) {
    // Only a lock another run holds, or one that cannot be taken, fails an accepted connection.
    if (opened.failure().code == PortOpenError::Locked) {
      outcome.kind = ScanOutcome::Kind::InUse;
      outcome.reason = link.LastOpenFailure()->reason;
    }
    // Any other open failure leaves the outcome's kind at its default, with only the address
    // filled in.
    return outcome;
  }
  const Result<std::string, ExchangeFailure> token = ScanToken(ModelTokenOnOpenLink(link));
  if (!token) {
    outcome.kind = ScanOutcome::Kind::NoAnswer;
    const std::string& why = token.failure().reason;
    // Two known reasons are reworded for the scan's report; any other passes through as it is.
    outcome.reason = why == kNoAnswerReason              ? "did not answer within 3 s"
                     : why == kClosedWithoutAnswerReason ? "closed it without answering"
                                                         : why;
    return outcome;
  }
  outcome.kind = ScanOutcome::Kind::Answered;
  outcome.token = token.value();
  outcome.answer = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  return outcome;
}

}  // namespace

// Turns a successful but empty token into a failure, so an Answered outcome carries a non-empty
// token. Failures and other tokens pass unchanged.
Result<std::string, ExchangeFailure> ScanToken(Result<std::string, ExchangeFailure> token) {
  if (token && token.value().empty()) {
    return Failure<ExchangeFailure>{ExchangeFailure::kNoModelReply,
                                    "its reply to the model query holds no model token"};
  }
  return token;
}

ScanRange RangeOf(const Network& network) {
  const uint64_t size = uint64_t{1} << (32 - network.prefix);
  const uint32_t skip = network.prefix <= 30 ? 1 : 0;
  return {network.base + skip, static_cast<uint32_t>(network.base + size - 1 - skip)};
}

// Needs first to be no greater than last; both ends are included.
std::vector<uint32_t> HostsOf(const ScanRange& range) {
  std::vector<uint32_t> hosts;
  hosts.reserve(static_cast<size_t>(uint64_t{range.last} - range.first + 1));
  for (uint64_t host = range.first; host <= range.last; ++host) {
    hosts.push_back(static_cast<uint32_t>(host));
  }
  return hosts;
}

namespace {

// "192.168.0.20-29" or "192.168.0.20-192.168.0.29": the range's last address, from the text after
// the dash.
std::optional<uint32_t> RangeEnd(uint32_t first, std::string_view text) {
  if (text.find('.') != std::string_view::npos) return ParseIpAddress(text);
  uint32_t last = 0;
  const auto [stop, failed] = std::from_chars(text.data(), text.data() + text.size(), last);
  // The number must use up all the text, so "29x" is refused rather than read as 29.
  if (failed != std::errc() || stop != text.data() + text.size() || text.empty() || last > 255) {
    return std::nullopt;
  }
  return (first & ~uint32_t{0xFF}) | last;
}

}  // namespace

std::optional<ScanRange> ParseScanTarget(std::string_view text, std::string* error) {
  // Writes the message through error, which must therefore not be null; on success error is left
  // untouched.
  const auto refuse = [&](const std::string& why) -> std::optional<ScanRange> {
    *error = "\"" + std::string(text) + "\" " + why;
    return std::nullopt;
  };
  constexpr const char* kNotATarget =
      "is not a network like 192.168.0.0/24, a range like 192.168.0.20-29 or an address";
  const size_t dash = text.find('-');
  if (dash != std::string_view::npos) {
    const std::optional<uint32_t> first = ParseIpAddress(text.substr(0, dash));
    const std::optional<uint32_t> last =
        first ? RangeEnd(*first, text.substr(dash + 1)) : std::nullopt;
    if (!last) return refuse(kNotATarget);
    if (*last < *first) return refuse("runs backwards; name its first address first");
    // The difference is one less than the count, so 65535 still passes as 65536 addresses.
    if (uint64_t{*last} - *first >= uint64_t{1} << (32 - kWidestTarget)) {
      return refuse("holds more addresses than a /" + std::to_string(kWidestTarget) +
                    "; name smaller ranges");
    }
    return ScanRange{*first, *last};
  }
  const size_t slash = text.find('/');
  const std::optional<uint32_t> address = ParseIpAddress(text.substr(0, slash));
  // Stays 32 when the text has no slash, so a plain address becomes a range of one.
  int prefix = 32;
  bool good = address.has_value();
  if (good && slash != std::string_view::npos) {
    const std::string_view digits = text.substr(slash + 1);
    const auto [stop, failed] =
        std::from_chars(digits.data(), digits.data() + digits.size(), prefix);
    // from_chars accepts a minus sign for an int, hence the lower bound on prefix.
    good = failed == std::errc() && stop == digits.data() + digits.size() && !digits.empty() &&
           prefix >= 0 && prefix <= 32;
  }
  if (!good) return refuse(kNotATarget);
  if (prefix < kWidestTarget) {
    return refuse("is wider than a /" + std::to_string(kWidestTarget) + "; name smaller networks");
  }
  return RangeOf(Network{*address & Mask(prefix), prefix});
}

// Expects text that ParseScanTarget accepted and the range it returned; the text is parsed again
// only to name the network after the addresses.
std::string DescribeScanTarget(std::string_view text, const ScanRange& range) {
  std::string covers = FormatIpAddress(range.first);
  if (range.last != range.first) covers += " - " + FormatIpAddress(range.last);
  const size_t slash = text.find('/');
  if (slash == std::string_view::npos) return covers;
  const std::optional<uint32_t> address = ParseIpAddress(text.substr(0, slash));
  int prefix = 32;
  const std::string_view digits = text.substr(slash + 1);
  (void)std::from_chars(digits.data(), digits.data() + digits.size(), prefix);
  if (!address || prefix < 0 || prefix > 32) return covers;
  const Network network{*address & Mask(prefix), prefix};
  const std::string named = FormatIpAddress(network.base) + "/" + std::to_string(prefix);
  if (prefix <= 30) return covers + " (" + named + " less its network and broadcast addresses)";
  return network.base == *address ? covers : covers + " (" + named + ")";
}

std::vector<InterfaceNetwork> NetworksOfInterfaces(std::span<const InterfaceAddress> interfaces) {
  std::vector<InterfaceNetwork> networks;
  for (const InterfaceAddress& interface : interfaces) {
    // Skips loopback addresses, networks of one or two addresses, and negative prefixes, which
    // Mask could not shift by.
    if (interface.address >> 24 == 127 || interface.prefix > 30 || interface.prefix < 0) continue;
    InterfaceNetwork chosen;
    chosen.name = interface.name;
    chosen.narrowed = interface.prefix < kWidestInterfaceScan;
    // The larger prefix is the narrower network. Masking the interface's own address with it keeps
    // the part of a wide network that the interface sits in.
    const int prefix = std::max(interface.prefix, kWidestInterfaceScan);
    chosen.network = {interface.address & Mask(prefix), prefix};
    // Compared after narrowing, so two interfaces that end up on the same network give one entry,
    // under the first one's name.
    const bool seen = std::ranges::any_of(
        networks, [&](const InterfaceNetwork& other) { return other.network == chosen.network; });
    if (!seen) networks.push_back(std::move(chosen));
  }
  return networks;
}

std::vector<ScanOutcome> ScanTcpPrinters(std::span<const uint32_t> addresses,
                                         const ScanLimits& limits) {
  // Sized up front and never resized, so workers can write their own elements without a lock.
  std::vector<ScanOutcome> outcomes(addresses.size());
  std::atomic<size_t> next{0};
  // An inFlight of 0 still gets one worker, and an empty address list starts none.
  const size_t workers = std::min(std::max<size_t>(limits.inFlight, 1), addresses.size());
  std::vector<std::thread> threads;
  threads.reserve(workers);
  for (size_t w = 0; w < workers; ++w) {
    threads.emplace_back([&] {
      PortLink link;
      // The atomic increment hands each index to one worker; a slow address holds up only the
      // worker that took it.
      for (size_t i = next++; i < addresses.size(); i = next++) {
        outcomes[i] = Try(link, addresses[i], limits.connectWait);
      }
    });
  }
  // The threads use outcomes, next and the caller's addresses by reference, so they must all end
  // before this returns.
  for (std::thread& thread : threads) thread.join();
  return outcomes;
}
