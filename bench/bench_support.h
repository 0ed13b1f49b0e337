// What the benchmarks share: timing and medians, a started simulated printer, the plain sender
// the link is measured against, and leaving with a reason.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "link/port_config.h"
#include "sim/printer_sim.h"

namespace bench {

using Clock = std::chrono::steady_clock;

[[noreturn]] inline void Fail(const std::string& what) {
  (void)std::fprintf(stderr, "benchmark: %s\n", what.c_str());
  std::exit(1);
}

inline double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A fresh folder holding image as image.bin, for the command to load.
inline std::string ImageFolder(const std::vector<uint8_t>& image) {
  char dirTemplate[] = "/tmp/vantorn-bench-XXXXXX";
  if (mkdtemp(dirTemplate) == nullptr) Fail("cannot make a temporary directory");
  std::string dir = dirTemplate;
  std::ofstream(dir + "/image.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()),
             static_cast<std::streamsize>(image.size()));
  return dir;
}

inline void Start(sim::PrinterSim& printer) {
  std::string error;
  if (!printer.Start(&error)) Fail("simulated printer: " + error);
}

// data through a plain blocking socket to the printer port of address, in writes of `piece`
// bytes, as fast as the kernel takes them.
inline void SendRaw(uint32_t address, std::span<const uint8_t> data, size_t piece) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(kPrinterTcpPort);
  peer.sin_addr.s_addr = htonl(address);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
    Fail("raw: cannot connect to the simulated printer");
  }
  for (size_t off = 0; off < data.size();) {
    const size_t n = std::min(piece, data.size() - off);
    const ssize_t sent = send(fd, data.data() + off, n, MSG_NOSIGNAL);
    if (sent <= 0) Fail("raw: send failed");
    off += static_cast<size_t>(sent);
  }
  close(fd);
}

}  // namespace bench
