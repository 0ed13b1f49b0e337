// How close the link comes to the line and to a plain sender.
//
//  serial: a payload through a pseudo-terminal to the simulated printer pacing the line at
//          230400 baud; tool time (first byte written to last byte taken by the printer) over
//          line time (10 bits a byte at the baud rate). Goal: at most 1.01.
//  tcp:    1,449,991 bytes in 512-byte PortWrites to the simulated printer, against a raw
//          blocking send() of the same pieces to the same printer. Goal: at most 1.1.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_support.h"
#include "link/port_config.h"
#include "link/port_link.h"
#include "link/port_names.h"
#include "sim/printer_sim.h"

namespace {

using bench::Clock;
using bench::Median;
using bench::Seconds;
using namespace std::chrono_literals;

void SerialThroughput(size_t bytes) {
  constexpr int kBaud = 230400;
  sim::Options options;
  options.baud = kBaud;
  sim::PrinterSim printer(options);
  bench::Start(printer);
  PortLink link({}, {{{"VANTORN_COM1", printer.PtyPath()}}});
  const std::string_view com1 = kPortItems[0];
  if (!link.Open(FillPortConfig(com1, com1, 0, kBaud, 1))) {
    (void)std::fprintf(stderr, "serial: cannot open the simulated line\n");
    std::exit(1);
  }
  const std::vector<uint8_t> data(bytes, 0x55);
  const auto start = Clock::now();
  const int32_t written = link.Write(data.data(), static_cast<int32_t>(data.size()));
  const bool all = printer.WaitForBytes(bytes, 60s);
  const double tool = Seconds(Clock::now() - start);
  link.Close();
  const double line = static_cast<double>(bytes) * 10.0 / kBaud;
  std::printf(
      "serial  %zu bytes at %d baud: tool %.3f s, line %.3f s, ratio %.4f (goal <= 1.01)%s\n",
      bytes, kBaud, tool, line, tool / line,
      written == static_cast<int32_t>(bytes) && all ? "" : "  INCOMPLETE");
}

void SendWithLink(uint32_t address, const std::vector<uint8_t>& data, size_t piece) {
  PortLink link;
  if (!link.Open(FillPortConfig(kTcpPortItem, kTcpPortItem, address, 0, 0))) std::exit(1);
  for (size_t off = 0; off < data.size(); off += piece) {
    const auto n = static_cast<int32_t>(std::min(piece, data.size() - off));
    if (link.Write(data.data() + off, n) != n) std::exit(1);
  }
  link.Close();
}

void TcpThroughput(int rounds) {
  constexpr uint32_t kAddress = 0x7F0000A1;  // 127.0.0.161, in the benchmarks' block
  constexpr size_t kBytes = 1449991;
  constexpr size_t kPiece = 512;
  sim::Options options;
  options.tcpAddress = FormatIpAddress(kAddress);
  sim::PrinterSim printer(options);
  bench::Start(printer);
  const std::vector<uint8_t> data(kBytes, 0xA5);
  std::vector<double> tool, raw;
  size_t expected = 0;
  for (int i = 0; i < rounds; ++i) {
    // Alternate the two so that neither gains from a warmer machine.
    for (const bool withLink : {true, false}) {
      const auto start = Clock::now();
      withLink ? SendWithLink(kAddress, data, kPiece) : bench::SendRaw(kAddress, data, kPiece);
      expected += kBytes;
      if (!printer.WaitForBytes(expected, 30s)) std::exit(1);
      (withLink ? tool : raw).push_back(Seconds(Clock::now() - start));
    }
  }
  const double t = Median(tool), r = Median(raw);
  std::printf(
      "tcp     %zu bytes in %zu-byte writes: tool %.2f ms, raw %.2f ms, ratio %.3f "
      "(goal <= 1.1), median of %d\n",
      kBytes, kPiece, t * 1e3, r * 1e3, t / r, rounds);
}

}  // namespace

int main(int argc, char** argv) {
  const size_t serialBytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : size_t{256} * 1024;
  const int tcpRounds = argc > 2 ? std::atoi(argv[2]) : 21;
  TcpThroughput(tcpRounds);
  SerialThroughput(serialBytes);
  return 0;
}
