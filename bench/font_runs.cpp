// `vantorn font` run as a technician runs it, against the simulated printer.
//
//  job:    the largest font download, family 5's 1,449,984-byte image, to a printer answering
//          `20` and `_W66JHAN` on 127.0.0.163:9100, from fork until the printer has decoded the
//          frame, over the floor the protocol sets: the two 200 ms pauses of the font query's
//          reads, plus a plain blocking send() of the same frame to the same printer. Goal: at
//          most 1.1.
//  memory: the peak resident size (ru_maxrss) of `vantorn font` for family 8, whose payload is
//          the one working copy of 1,171,456 bytes, to a printer answering `_M31QZGB+KRV520` on
//          127.0.0.164:9100. Goal: at most 20 MB.
//  query:  the job figure's part before the transfer, for reading it: the same command to a
//          printer on 127.0.0.163 whose firmware takes no font, which ends after the query.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_support.h"
#include "bench/child_runs.h"
#include "fonts/catalogue.h"
#include "link/download_frame.h"
#include "link/port_config.h"
#include "link/port_names.h"
#include "printer/identify_result.h"
#include "sim/printer_sim.h"

namespace {

using bench::ChildRun;
using bench::Clock;
using bench::Fail;
using bench::Median;
using bench::Seconds;
using namespace std::chrono_literals;

constexpr const char* kVantorn = VANTORN_BIN_PATH;
constexpr uint32_t kJobAddress = 0x7F0000A3;     // 127.0.0.163, in the benchmarks' block
constexpr uint32_t kMemoryAddress = 0x7F0000A4;  // 127.0.0.164
// The font query reads twice (first reply, model reply), and each read pauses this long.
constexpr double kReadPauses = 2 * 0.200;

sim::Options PrinterAt(uint32_t address, std::string_view token) {
  sim::Options options;
  options.tcpAddress = FormatIpAddress(address);
  options.profile = sim::TokenPrinter(token);
  return options;
}

std::vector<std::string> FontCommand(const sim::Options& printer) {
  return {kVantorn, "--port", std::string(kTcpPortItem), "--ip", printer.tcpAddress,
          "--yes",  "font"};
}

void LargestFont(int rounds) {
  // A printer of code 2 with the Korean tag takes family 5 with mode base 101.
  const sim::Options options = PrinterAt(kJobAddress, "_W66JHAN");
  const std::span<const uint8_t> image = FontImageOf(FontImageId::KoreanU).bytes;
  const std::vector<uint8_t> frame =
      frame::Build(frame::ModeByte(kFontJob, kFontBaseFirstGroup), image);
  sim::PrinterSim printer(options);
  bench::Start(printer);

  size_t frames = 0;
  bool ok = true;
  // Either run ends once the printer has decoded the whole frame.
  const auto timedJob = [&] {
    const auto start = Clock::now();
    const ChildRun run = bench::Run(FontCommand(options));
    ok = ok && run.status == 0 && printer.WaitForFrames(++frames, 10s);
    return Seconds(Clock::now() - start);
  };
  const auto timedRaw = [&] {
    const auto start = Clock::now();
    bench::SendRaw(kJobAddress, frame, frame.size());
    ok = ok && printer.WaitForFrames(++frames, 10s);
    return Seconds(Clock::now() - start);
  };

  // A first run of each, untimed; the job's frame must be the one the floor sends.
  (void)timedJob();
  const std::vector<sim::DecodedFrame> first = printer.Frames();
  ok = ok && !first.empty() && first.back().mode == frame[2] && first.back().checksumOk &&
       std::ranges::equal(first.back().payload, image);
  (void)timedRaw();

  std::vector<double> jobTimes, rawTimes;
  for (int i = 0; i < rounds; ++i) {
    // Alternate the two so that neither gains from a warmer machine.
    jobTimes.push_back(timedJob());
    rawTimes.push_back(timedRaw());
  }
  const double job = Median(jobTimes), raw = Median(rawTimes);
  const double floor = kReadPauses + raw;
  std::printf(
      "job     vantorn font, family 5, %zu-byte frame: job %.1f ms, floor %.1f ms "
      "(2 x 200 ms + raw %.2f ms), ratio %.3f (goal <= 1.1), median of %d%s\n",
      frame.size(), job * 1e3, floor * 1e3, raw * 1e3, job / floor, rounds, ok ? "" : "  FAILED");
}

// The job's part before the transfer, to read the job figure by: the same command to a printer
// whose firmware takes no font of the tool's, which ends after the query with its warning.
void QueryOnly(int rounds) {
  const sim::Options options = PrinterAt(kJobAddress, "_YICHANV103");
  sim::PrinterSim printer(options);
  bench::Start(printer);
  bool ok = true;
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    const ChildRun run = bench::Run(FontCommand(options));
    ok = ok && run.status == 1;
    times.push_back(run.seconds);
  }
  ok = ok && printer.Frames().empty();
  std::printf(
      "query   vantorn font to a printer of no font family, ending after the query: "
      "%.1f ms, median of %d%s\n",
      Median(times) * 1e3, rounds, ok ? "" : "  FAILED");
}

void CombinedFontMemory(int rounds) {
  const sim::Options options = PrinterAt(kMemoryAddress, "_M31QZGB+KRV520");
  sim::PrinterSim printer(options);
  bench::Start(printer);
  bool ok = true;
  std::vector<long> peaks;
  for (int i = 0; i < rounds; ++i) {
    peaks.push_back(bench::PeakResidentKib(FontCommand(options)));
    ok = ok && peaks.back() > 0 && printer.WaitForFrames(static_cast<size_t>(i) + 1, 10s);
  }
  ok = ok && printer.Frames().back().payload.size() == 1'171'456;
  std::sort(peaks.begin(), peaks.end());
  std::printf(
      "memory  vantorn font, family 8, peak resident (ru_maxrss): %ld KiB = %.1f MB "
      "(goal <= 20 MB), largest of %d%s\n",
      peaks.back(), static_cast<double>(peaks.back()) * 1024 / 1e6, rounds, ok ? "" : "  FAILED");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::string_view(argv[1]) == "--peak-of") return bench::PeakOf(argc, argv);
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 11;
  // Before the simulated printer's frames make this process any larger.
  CombinedFontMemory(5);
  LargestFont(rounds);
  QueryOnly(rounds);
  return 0;
}
