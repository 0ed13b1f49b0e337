// How a transfer over TCP ends, against the simulated printer: a printer acknowledges bytes into
// its receive buffer before it reads them, so only one that ends the connection well, or keeps it
// open, has the whole frame. Addresses: 127.0.0.20 - 127.0.0.21 (testing/loopback.h).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "link/download_frame.h"
#include "link/port_config.h"
#include "link/port_names.h"
#include "link/transfer.h"
#include "sim/firmware_image.h"
#include "sim/printer_sim.h"
#include "testing/started_printer.h"

namespace {

using namespace std::chrono_literals;

class QuietProgress : public BlockProgress {
 public:
  void AfterBlock(size_t, size_t, int64_t) override {}
  void Taken(int64_t) override {}
  void Busy(std::chrono::milliseconds) override {}
};

sim::Faults HangsUpWith(size_t unread, size_t frameSize) {
  sim::Faults faults;
  faults.disconnectAfter = frameSize - unread;
  return faults;
}

sim::Faults StopsReadingAt(size_t count) {
  sim::Faults faults;
  faults.stallAfter = count;
  return faults;
}

TEST(TransferEnd, OnlyAPrinterThatReadTheWholeFrameCompletesIt) {
  const std::vector<uint8_t> frame = frame::Build(0x64, sim::ImageBytes(327'680));
  const size_t size = frame.size();
  const struct {
    const char* name;
    sim::Faults faults;
    bool completes;
    PortEnding end;
  } cases[] = {
      // All but the last are within what the printer's buffer acknowledges before it reads.
      {"hangs up with 1 byte unread", HangsUpWith(1, size), false, PortEnding::PeerReset},
      {"hangs up with 512 bytes unread", HangsUpWith(512, size), false, PortEnding::PeerReset},
      {"hangs up with 5,000 bytes unread", HangsUpWith(5'000, size), false, PortEnding::PeerReset},
      {"hangs up with 11,696 bytes unread", HangsUpWith(11'696, size), false,
       PortEnding::PeerReset},
      {"hangs up with 30,000 bytes unread", HangsUpWith(30'000, size), false,
       PortEnding::PeerReset},
      {"hangs up after the whole frame", HangsUpWith(0, size), true, PortEnding::PrinterClosed},
      {"stops reading with more unread than its buffer holds", StopsReadingAt(size - 200'000),
       false, PortEnding::PeerWedged},
      {"keeps the connection open after the whole frame", StopsReadingAt(size), true,
       PortEnding::PrinterKeptOpen},
      {"closes at once after the whole frame", {}, true, PortEnding::PrinterClosed},
  };
  LinkTimings timings;
  timings.endAnswer = 500ms;
  timings.peer.wedged = 2s;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Options options;
    options.tcpAddress = "127.0.0.20";
    options.faults = c.faults;
    const std::unique_ptr<sim::PrinterSim> printer =
        testing_support::StartedPrinter(std::move(options));
    PortLink link(timings);
    ASSERT_TRUE(link.Open(FillPortConfig(kTcpPortItem, kTcpPortItem, 0x7F000014, 0, 0)).ok());
    QuietProgress progress;
    const BlocksSent sent = SendInBlocks(link, frame, 512, progress);
    link.Close();

    EXPECT_EQ(sent.shortWrite, !c.completes);
    EXPECT_EQ(sent.end, c.end);
    EXPECT_EQ(sent.total == static_cast<int32_t>(size), c.completes) << sent.total;
    ASSERT_TRUE(sent.takenCounted);
    // The count told is what the printer acknowledged: never less than it read, never more than
    // was sent.
    const size_t read = printer->Received().size();
    EXPECT_GE(sent.taken, static_cast<int64_t>(read));
    EXPECT_LE(sent.taken, static_cast<int64_t>(size));
    if (c.completes) {
      EXPECT_EQ(sent.taken, static_cast<int64_t>(size));
    } else {
      EXPECT_LT(read, size);
    }
  }
}

}  // namespace
