// The headless command run as a technician runs it: a child process of this build's `vantorn`.
//
//  start:  fork, exec and wait of `vantorn --version`. Goal: at most 3 ms.
//  job:    `vantorn firmware` of a 524,288-byte image tagged _W66J to the simulated printer on
//          127.0.0.160:9100, from fork until the printer has decoded the frame, over the floor
//          the protocol sets: the two 200 ms pauses of the identification's reads, plus a plain
//          blocking send() of the same frame to the same printer. Goal: at most 1.1.
//  memory: the peak resident size of that command (ru_maxrss). Goal: at most 5 MB.
//  wait:   the processor time of `vantorn firmware` to a printer on 127.0.0.162:9100 that stores
//          at 115200 baud, about half a minute of waiting for it. Goal: a few per cent of a core.
//  fonts:  the peak resident size of `vantorn fonts --show 5 가`, one glyph of the largest image.
//          Goal: at most 10 MB. Beside it, for reading, that of `vantorn fonts`, which reads every
//          image through to its digest.
//
// The memory figure is taken as bench/child_runs.h says, through the --peak-of mode of main.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_support.h"
#include "bench/child_runs.h"
#include "engine/model_tag_scan.h"
#include "link/download_frame.h"
#include "link/port_config.h"
#include "link/port_names.h"
#include "sim/firmware_image.h"
#include "sim/printer_sim.h"

namespace {

using bench::ChildRun;
using bench::Clock;
using bench::ImageFolder;
using bench::Median;
using bench::PeakOf;
using bench::PeakResidentKib;
using bench::Run;
using bench::Seconds;
using namespace std::chrono_literals;

constexpr const char* kVantorn = VANTORN_BIN_PATH;
constexpr uint32_t kAddress = 0x7F0000A0;  // 127.0.0.160, in the benchmarks' block
constexpr std::string_view kTag = "_W66J";
constexpr size_t kImageSize = kTaggedImageSize;
// What the job sends for this tag: mode 0x64 and the image's first 327,680 bytes.
constexpr uint8_t kMode = 0x64;
constexpr size_t kPayloadSize = 327'680;
// The identification reads twice (first reply, model reply), and each read pauses this long.
constexpr double kReadPauses = 2 * 0.200;

// The median and least seconds of fork, exec and wait of argv; ok turns false when a run fails.
std::pair<double, double> MedianAndLeastStart(const std::vector<std::string>& argv, int rounds,
                                              bool& ok) {
  (void)Run(argv);  // the program's pages into the page cache
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    const ChildRun run = Run(argv);
    ok = ok && run.status == 0;
    times.push_back(run.seconds);
  }
  std::sort(times.begin(), times.end());
  return {Median(times), times.front()};
}

void VersionStart(int rounds) {
  bool ok = true;
  const auto [median, least] = MedianAndLeastStart({kVantorn, "--version"}, rounds, ok);
  // What starting any program costs here, so that the figure above it can be read.
  bool trueOk = true;
  const auto [floor, floorLeast] = MedianAndLeastStart({"/bin/true"}, rounds, trueOk);
  std::printf(
      "start   vantorn --version, fork+exec+wait: %.2f ms (goal <= 3 ms), min %.2f ms, "
      "median of %d; /bin/true the same way: %.2f ms, min %.2f ms%s\n",
      median * 1e3, least * 1e3, rounds, floor * 1e3, floorLeast * 1e3, ok ? "" : "  FAILED");
}

void FirmwareJob(int rounds, int memoryRounds) {
  // The image vantorn-make-image writes.
  const std::vector<uint8_t> image = sim::ImageBytes(kImageSize, kTag);
  const std::string dir = ImageFolder(image);
  const std::string path = dir + "/image.bin";
  const std::vector<uint8_t> frame = frame::Build(kMode, std::span(image.data(), kPayloadSize));

  sim::Options options;
  options.tcpAddress = FormatIpAddress(kAddress);
  options.profile = sim::TokenPrinter(kTag);
  sim::PrinterSim printer(options);
  bench::Start(printer);

  const std::vector<std::string> job{
      kVantorn,   "--port", std::string(kTcpPortItem), "--ip", options.tcpAddress, "--yes",
      "firmware", path};
  size_t frames = 0;
  bool ok = true;
  // Either run ends once the printer has decoded the whole frame.
  const auto timedJob = [&] {
    const auto start = Clock::now();
    const ChildRun run = Run(job);
    ok = ok && run.status == 0 && printer.WaitForFrames(++frames, 10s);
    return Seconds(Clock::now() - start);
  };
  const auto timedRaw = [&] {
    const auto start = Clock::now();
    bench::SendRaw(kAddress, frame, frame.size());
    ok = ok && printer.WaitForFrames(++frames, 10s);
    return Seconds(Clock::now() - start);
  };

  // A first run of each, untimed; the job's frame must be the one the floor sends.
  (void)timedJob();
  const std::vector<sim::DecodedFrame> first = printer.Frames();
  ok = ok && !first.empty() && first.back().mode == kMode && first.back().checksumOk &&
       first.back().payload ==
           std::vector<uint8_t>(frame.begin() + frame::kHeadSize, frame.end() - frame::kTailSize);
  (void)timedRaw();

  std::vector<double> jobTimes, rawTimes;
  for (int i = 0; i < rounds; ++i) {
    // Alternate the two so that neither gains from a warmer machine.
    jobTimes.push_back(timedJob());
    rawTimes.push_back(timedRaw());
  }
  const double jobTime = Median(jobTimes), raw = Median(rawTimes);
  const double floor = kReadPauses + raw;
  std::printf(
      "job     vantorn firmware, %zu-byte image, %zu-byte frame: job %.1f ms, floor %.1f ms "
      "(2 x 200 ms + raw %.2f ms), ratio %.3f (goal <= 1.1), median of %d%s\n",
      kImageSize, frame.size(), jobTime * 1e3, floor * 1e3, raw * 1e3, jobTime / floor, rounds,
      ok ? "" : "  FAILED");

  std::vector<long> peaks;
  for (int i = 0; i < memoryRounds; ++i) {
    peaks.push_back(PeakResidentKib(job));
    ok = ok && peaks.back() > 0 && printer.WaitForFrames(++frames, 10s);
  }
  std::sort(peaks.begin(), peaks.end());
  std::printf(
      "memory  vantorn firmware peak resident (ru_maxrss): %ld KiB = %.1f MB (goal <= 5 MB), "
      "largest of %d%s\n",
      peaks.back(), static_cast<double>(peaks.back()) * 1024 / 1e6, memoryRounds,
      ok ? "" : "  FAILED");

  std::filesystem::remove_all(dir);
}

// A network printer that stores at 115200 baud takes the image for about half a minute after the
// kernel has taken it all; the command waits for it, and should sleep while it does.
void SlowPrinterWait() {
  const std::string dir = ImageFolder(sim::ImageBytes(kImageSize, kTag));
  const std::string path = dir + "/image.bin";
  sim::Options options;
  options.tcpAddress = FormatIpAddress(kAddress + 2);  // 127.0.0.162
  options.baud = 115200;
  options.profile = sim::TokenPrinter(kTag);
  sim::PrinterSim printer(options);
  bench::Start(printer);
  const ChildRun run = Run({kVantorn, "--port", std::string(kTcpPortItem), "--ip",
                            options.tcpAddress, "--yes", "firmware", path});
  std::printf(
      "wait    vantorn firmware to a printer storing at 115200 baud: %.1f s, processor %.3f s "
      "= %.2f%% of a core (goal: a few per cent at most)%s\n",
      run.seconds, run.cpuSeconds, 100 * run.cpuSeconds / run.seconds,
      run.status == 0 ? "" : "  FAILED");
  std::filesystem::remove_all(dir);
}

// The images lie in the program's read-only data and are used in place: a command pages in only
// what it reads of them.
void FontsMemory(int memoryRounds) {
  const auto largest = [&](const std::vector<std::string>& command, bool& ok) {
    long peak = 0;
    for (int i = 0; i < memoryRounds; ++i) {
      const long kib = PeakResidentKib(command);
      ok = ok && kib > 0;
      peak = std::max(peak, kib);
    }
    return peak;
  };
  bool ok = true;
  const long show = largest({kVantorn, "fonts", "--show", "5", "가"}, ok);
  const long list = largest({kVantorn, "fonts"}, ok);
  std::printf(
      "fonts   vantorn fonts --show 5 가 peak resident (ru_maxrss): %ld KiB = %.1f MB "
      "(goal <= 10 MB); vantorn fonts: %ld KiB = %.1f MB; largest of %d%s\n",
      show, static_cast<double>(show) * 1024 / 1e6, list, static_cast<double>(list) * 1024 / 1e6,
      memoryRounds, ok ? "" : "  FAILED");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::string_view(argv[1]) == "--peak-of") return PeakOf(argc, argv);
  const int jobRounds = argc > 1 ? std::atoi(argv[1]) : 11;
  const int startRounds = argc > 2 ? std::atoi(argv[2]) : 201;
  // Before the simulated printer's threads and frames make this process any larger.
  VersionStart(startRounds);
  FontsMemory(5);
  FirmwareJob(jobRounds, 5);
  SlowPrinterWait();
  return 0;
}
