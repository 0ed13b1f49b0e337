// vantorn-printer-sim: a simulated receipt printer on TCP or a pseudo-terminal.
#include <pthread.h>
#include <signal.h>

#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "link/download_frame.h"
#include "sim/command_line.h"
#include "sim/font_arrival.h"
#include "sim/printer_sim.h"
#include "util/run_main.h"

namespace {

// Serves until SIGINT or SIGTERM, then prints one line per received frame. Returns 2 for a bad
// command line, 1 when the printer cannot start, and 0 after help or a normal stop.
int RunSimulator(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const std::optional<sim::CommandLine> commandLine = sim::ParseCommandLine(args, &error);
  if (!commandLine) {
    std::cerr << "vantorn-printer-sim: " << error << "\n\n" << sim::Usage();
    return 2;
  }
  if (commandLine->help) {
    std::cout << sim::Usage();
    return 0;
  }

  // Blocked before the serving thread exists, so that it inherits the mask and the signals wait
  // for sigwait below instead of killing the process half-way through a write.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  const sim::Options& options = commandLine->options;
  sim::PrinterSim printer(options);
  if (!printer.Start(&error)) {
    std::cerr << "vantorn-printer-sim: " << error << "\n";
    return 1;
  }
  // With no TCP address the pseudo-terminal's path is printed alone on its line, so a script can
  // read it as it is. std::endl flushes, which matters because sigwait then blocks and a piped
  // stdout would otherwise hold the line back.
  if (options.tcpAddress.empty()) {
    std::cout << printer.PtyPath() << std::endl;
  } else {
    std::cout << (options.faults.refuse ? "refusing connections" : "listening") << " on "
              << options.tcpAddress << ":" << options.tcpPort << std::endl;
  }

  int received = 0;
  // Either signal ends the wait in the same way; which one it was is not used.
  sigwait(&stopSignals, &received);
  printer.Stop();
  for (const sim::DecodedFrame& frame : printer.Frames()) {
    // setw holds for the next item only, while hex stays on until std::dec, so the length prints
    // in decimal. The cast keeps the uint8_t mode from printing as a character: mode 5 shows as
    // 0x05.
    std::cout << "frame mode=0x" << std::hex << std::setw(2) << std::setfill('0')
              << static_cast<unsigned>(frame.mode) << std::dec << " length=" << frame.length
              << " checksum=" << (frame.checksumOk ? "ok" : "bad")
              << (frame.mode == frame::kWirelessModuleMode ? " wireless module" : "");
    if (sim::IsFontMode(frame.mode)) {
      const sim::FontArrival font = sim::RecognizeFont(frame.payload, options.scrambleKey);
      // Family 0 means no catalogue payload has this size, so there is no image name or slot count
      // to print.
      if (font.family == 0) {
        std::cout << " font=unknown";
      } else {
        std::cout << " font=" << font.image << (font.scrambled ? " scrambled" : "")
                  << (font.otherKey ? " scrambled with another key" : "")
                  << " glyphs=" << (font.differingSlots == 0 ? "match" : "differ") << " ("
                  << font.differingSlots << " of " << font.slots << " slots differ)";
      }
    }
    std::cout << "\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return RunMain("vantorn-printer-sim", [&] { return RunSimulator(argc, argv); });
}
