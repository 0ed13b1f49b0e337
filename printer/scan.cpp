#include "printer/scan.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <thread>

#include "link/port_config.h"
#include "link/port_link.h"
#include "printer/identify.h"
#include "printer/identify_result.h"

namespace {

constexpr int kWidestTarget = 16;

uint32_t Mask(int prefix) {
  return prefix == 0 ? 0 : ~uint32_t{0} << (32 - prefix);
}

using Clock = std::chrono::steady_clock;

// On the worker's own link, which has no taps: a scan's exchanges are not traced.
ScanOutcome Try(PortLink& link, uint32_t address, std::chrono::milliseconds connectWait) {
  ScanOutcome outcome;
  outcome.address = address;
  const PortConfig config = FillPortConfig("TCP/IP", "TCP/IP", address, 0, 0);
  const Clock::time_point start = Clock::now();
  const Result<void, PortOpenError> opened = link.OpenForScan(config, connectWait);
  if (!opened) {
    // Only a lock another run holds, or one that cannot be taken, fails an accepted connection.
    if (opened.failure().code == PortOpenError::Locked) {
      outcome.kind = ScanOutcome::Kind::InUse;
      outcome.reason = link.LastOpenFailure()->reason;
    }
    return outcome;
  }
  const Result<std::string> token = ScanToken(ModelTokenOnOpenLink(link));
  if (!token) {
    outcome.kind = ScanOutcome::Kind::NoAnswer;
    const std::string& why = token.failure().reason;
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

Result<std::string> ScanToken(Result<std::string> token) {
  if (token && token.value().empty()) {
    return Failure<>{kNoModelReply, "its reply to the model query holds no model token"};
  }
  return token;
}

std::vector<uint32_t> HostsOf(const Network& network) {
  const uint64_t size = uint64_t{1} << (32 - network.prefix);
  const uint64_t skip = network.prefix <= 30 ? 1 : 0;
  std::vector<uint32_t> hosts;
  hosts.reserve(static_cast<size_t>(size - 2 * skip));
  for (uint64_t i = skip; i < size - skip; ++i) {
    hosts.push_back(network.base + static_cast<uint32_t>(i));
  }
  return hosts;
}

std::optional<Network> ParseScanTarget(std::string_view text, std::string* error) {
  const size_t slash = text.find('/');
  const std::optional<uint32_t> address = ParseIpAddress(text.substr(0, slash));
  int prefix = 32;
  bool good = address.has_value();
  if (good && slash != std::string_view::npos) {
    const std::string_view digits = text.substr(slash + 1);
    const auto [stop, failed] =
        std::from_chars(digits.data(), digits.data() + digits.size(), prefix);
    good = failed == std::errc() && stop == digits.data() + digits.size() && !digits.empty() &&
           prefix >= 0 && prefix <= 32;
  }
  if (!good) {
    *error = "\"" + std::string(text) + "\" is not a network like 192.168.0.0/24 or an address";
    return std::nullopt;
  }
  if (prefix < kWidestTarget) {
    *error = "\"" + std::string(text) + "\" is wider than a /" + std::to_string(kWidestTarget) +
             "; name smaller networks";
    return std::nullopt;
  }
  return Network{*address & Mask(prefix), prefix};
}

std::vector<InterfaceNetwork> NetworksOfInterfaces(std::span<const InterfaceAddress> interfaces) {
  std::vector<InterfaceNetwork> networks;
  for (const InterfaceAddress& interface : interfaces) {
    if (interface.address >> 24 == 127 || interface.prefix > 30 || interface.prefix < 0) continue;
    InterfaceNetwork chosen;
    chosen.name = interface.name;
    chosen.narrowed = interface.prefix < kWidestInterfaceScan;
    const int prefix = std::max(interface.prefix, kWidestInterfaceScan);
    chosen.network = {interface.address & Mask(prefix), prefix};
    const bool seen = std::ranges::any_of(
        networks, [&](const InterfaceNetwork& other) { return other.network == chosen.network; });
    if (!seen) networks.push_back(std::move(chosen));
  }
  return networks;
}

std::vector<ScanOutcome> ScanTcpPrinters(std::span<const uint32_t> addresses,
                                         const ScanLimits& limits) {
  std::vector<ScanOutcome> outcomes(addresses.size());
  std::atomic<size_t> next{0};
  const size_t workers = std::min(std::max<size_t>(limits.inFlight, 1), addresses.size());
  std::vector<std::thread> threads;
  threads.reserve(workers);
  for (size_t w = 0; w < workers; ++w) {
    threads.emplace_back([&] {
      PortLink link;
      for (size_t i = next++; i < addresses.size(); i = next++) {
        outcomes[i] = Try(link, addresses[i], limits.connectWait);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  return outcomes;
}
