// `vantorn discover 127.0.0.0/24` run as a child process, as a technician runs it: the wall time
// of a /24 scan, from fork until the list is printed, with four simulated printers answering on
// 127.0.0.160 - 127.0.0.163 (the benchmarks' block) and one that takes the connection and says
// nothing on 127.0.0.164, which holds the scan for the identification's read window.
//
// On loopback an address where nothing listens refuses at once, so the figure is the scan's own
// cost (threads, connects, identifications), not a network's: on a real /24 each empty address
// costs up to the connect wait, 1 s for every 64 in flight.
//
// Other programs' simulated printers on 127.0.0.0/24 would be scanned too and sent the
// identification: the benchmark waits until none listens there but its own.
#include <arpa/inet.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "bench/child_runs.h"

namespace {

using bench::ChildRun;
using bench::Fail;
using bench::Median;
using bench::Run;
using namespace std::chrono_literals;

constexpr const char* kVantorn = VANTORN_BIN_PATH;
constexpr int kRounds = 5;

// The loopback addresses in 127.0.0.0/24 with a listener on the printer port, from the kernel's
// table of TCP sockets (local address as hex of the address in network order, port in hex).
std::vector<std::string> PrinterPortListeners() {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the heading
  std::vector<std::string> found;
  while (std::getline(table, line)) {
    char local[64] = {};
    char remote[64] = {};
    unsigned state = 0;
    if (std::sscanf(line.c_str(), "%*d: %63s %63s %x", local, remote, &state) != 3) continue;
    unsigned address = 0;
    unsigned port = 0;
    if (std::sscanf(local, "%8X:%4X", &address, &port) != 2) continue;
    const uint32_t host = ntohl(address);
    if (state == 0x0A && port == kPrinterTcpPort && (host >> 8) == 0x7F0000) {
      found.push_back(FormatIpAddress(host));
    }
  }
  return found;
}

std::unique_ptr<sim::PrinterSim> Printer(const std::string& address, bool silent) {
  sim::Options options;
  options.tcpAddress = address;
  options.profile = sim::TokenPrinter("_W66J");
  options.faults.silent = silent;
  auto printer = std::make_unique<sim::PrinterSim>(std::move(options));
  bench::Start(*printer);
  return printer;
}

}  // namespace

int main() {
  const auto waitStart = bench::Clock::now();
  while (!PrinterPortListeners().empty()) {
    if (bench::Clock::now() - waitStart > 120s) {
      Fail("other printers listen on 127.0.0.0/24: " + PrinterPortListeners().front() + " ...");
    }
    std::this_thread::sleep_for(500ms);
  }
  std::vector<std::unique_ptr<sim::PrinterSim>> printers;
  for (int i = 0; i < 4; ++i)
    printers.push_back(Printer("127.0.0." + std::to_string(160 + i), false));
  printers.push_back(Printer("127.0.0.164", true));

  const std::string outPath = "/tmp/vantorn-bench-discover.json";
  std::vector<double> times;
  std::string listed;
  for (int i = 0; i < kRounds; ++i) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) Fail("cannot write " + outPath);
    const ChildRun run = Run({kVantorn, "--json", "discover", "127.0.0.0/24"}, out);
    close(out);
    if (run.status != 0) Fail("vantorn discover failed");
    times.push_back(run.seconds);
    std::ifstream result(outPath);
    std::getline(result, listed);
  }
  std::remove(outPath.c_str());
  size_t rows = 0;
  for (size_t at = listed.find("\"port\""); at != std::string::npos;
       at = listed.find("\"port\"", at + 1)) {
    ++rows;
  }
  std::printf("discover 127.0.0.0/24: %.2f s median of %d (least %.2f s), %zu printers listed\n",
              Median(times), kRounds, *std::min_element(times.begin(), times.end()), rows);
  // Without the silent peer the identification's read window does not hold the scan up.
  printers.pop_back();
  times.clear();
  for (int i = 0; i < kRounds; ++i) {
    const ChildRun run = Run({kVantorn, "--json", "discover", "127.0.0.0/24"});
    if (run.status != 0) Fail("vantorn discover failed");
    times.push_back(run.seconds);
  }
  std::printf("discover 127.0.0.0/24 without the silent peer: %.2f s median of %d\n", Median(times),
              kRounds);
  return 0;
}
