// A run of several printers against the same printers one at a time: 16 simulated printers on
// 127.0.0.224 - 127.0.0.239:9100, each given a 524,288-byte image tagged _W66J, once by one
// `vantorn --parallel 8` run naming all 16 and once by 16 single runs one after the other. Each
// side ends when every printer has decoded its frame. Goal: fleet over sequential at most 0.3 on
// the 2-core machine.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_support.h"
#include "bench/child_runs.h"
#include "engine/model_tag_scan.h"
#include "link/port_config.h"
#include "link/port_names.h"
#include "sim/firmware_image.h"
#include "sim/printer_sim.h"

namespace {

using bench::Clock;
using bench::ImageFolder;
using bench::Median;
using bench::Run;
using bench::Seconds;
using namespace std::chrono_literals;

constexpr const char* kVantorn = VANTORN_BIN_PATH;
constexpr uint32_t kFirstAddress = 0x7F0000E0;  // 127.0.0.224, the fleet runs' block
constexpr size_t kPrinters = 16;
constexpr std::string_view kTag = "_W66J";

struct Fleet {
  std::vector<std::unique_ptr<sim::PrinterSim>> printers;
  size_t framesEach = 0;  // frames every printer has decoded so far

  bool AllDecoded() {
    ++framesEach;
    for (const auto& printer : printers) {
      if (!printer->WaitForFrames(framesEach, 20s)) return false;
    }
    return true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
  const std::string dir = ImageFolder(sim::ImageBytes(kTaggedImageSize, kTag));
  const std::string path = dir + "/image.bin";

  Fleet fleet;
  std::vector<std::string> addresses;
  for (size_t i = 0; i < kPrinters; ++i) {
    sim::Options options;
    options.tcpAddress = FormatIpAddress(kFirstAddress + static_cast<uint32_t>(i));
    options.profile = sim::TokenPrinter(kTag);
    fleet.printers.push_back(std::make_unique<sim::PrinterSim>(options));
    bench::Start(*fleet.printers.back());
    addresses.push_back(options.tcpAddress);
  }

  std::vector<std::string> together{kVantorn, "--yes", "--parallel", "8"};
  for (const std::string& address : addresses) together.insert(together.end(), {"--ip", address});
  together.insert(together.end(), {"firmware", path});

  bool ok = true;
  const auto timedFleet = [&] {
    const auto start = Clock::now();
    ok = ok && Run(together).status == 0 && fleet.AllDecoded();
    return Seconds(Clock::now() - start);
  };
  const auto timedSequential = [&] {
    const auto start = Clock::now();
    for (const std::string& address : addresses) {
      ok = ok && Run({kVantorn, "--port", std::string(kTcpPortItem), "--ip", address, "--yes",
                      "firmware", path})
                         .status == 0;
    }
    ok = ok && fleet.AllDecoded();
    return Seconds(Clock::now() - start);
  };

  std::vector<double> fleetTimes, sequentialTimes;
  for (int i = 0; i < rounds; ++i) {
    // Alternate the two so that neither gains from a warmer machine.
    fleetTimes.push_back(timedFleet());
    sequentialTimes.push_back(timedSequential());
  }
  const double together8 = Median(fleetTimes), oneByOne = Median(sequentialTimes);
  std::printf(
      "fleet   vantorn firmware to %zu printers, --parallel 8: %.2f s; %zu single runs one after "
      "the other: %.2f s; ratio %.3f (goal <= 0.3), median of %d%s\n",
      kPrinters, together8, kPrinters, oneByOne, together8 / oneByOne, rounds,
      ok ? "" : "  FAILED");
  std::filesystem::remove_all(dir);
  return ok ? 0 : 1;
}
