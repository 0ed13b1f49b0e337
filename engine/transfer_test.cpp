// The image transfer against the simulated printer over loopback TCP, a pseudo-terminal as a
// serial port and a fake USB printer. Addresses: 127.0.0.120 - 127.0.0.139 (testing/loopback.h).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/transfer.h"
#include "jobs/job_records.h"
#include "link/download_frame.h"
#include "sim/endpoints.h"
#include "sim/firmware_image.h"
#include "sim/printer_sim.h"
#include "testing/fake_usb.h"
#include "testing/recording_host.h"
#include "testing/scoped_env.h"
#include "testing/second_attempt_listener.h"
#include "testing/started_printer.h"
#include "testing/temp_dir.h"
#include "util/device_variables.h"

namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Bytes = std::vector<uint8_t>;
using testing_support::ScopedEnv;

Bytes Pattern(size_t n) {
  return sim::ImageBytes(n);
}

// A host whose message pump can act, as an operator's click inside a transfer would.
class PumpingHost : public RecordingHost {
 public:
  std::function<void(int)> onPump;  // gets the number of the pump, from 1
  std::function<void(int64_t)> onProgressBytes;
  void PumpMessages() override {
    RecordingHost::PumpMessages();
    if (onPump) onPump(++pumps_);
  }
  void ProgressBytes(int64_t taken, int64_t, const std::optional<TransferPace>&) override {
    if (onProgressBytes) onProgressBytes(taken);
  }
  std::function<void(int)> onProgressSetPos;
  void ProgressSetPos(int position) override {
    RecordingHost::ProgressSetPos(position);
    if (onProgressSetPos) onProgressSetPos(position);
  }

 private:
  int pumps_ = 0;
};

// The host calls of a transfer of `blocks` full blocks that all went out.
std::vector<std::string> ProgressCalls(int blocks) {
  std::vector<std::string> calls{"ProgressCreate"};
  for (int i = 0; i < blocks; ++i) {
    calls.push_back("ProgressSetRange 0 " + std::to_string(blocks));
    calls.push_back("ProgressSetPos " + std::to_string(i));
    calls.emplace_back("PumpMessages");
  }
  calls.emplace_back("ProgressDestroy");
  return calls;
}

// The host calls a test can pin: the pumps while the transfer waits for a connection's tail after
// its last write come as often as the printer acknowledges bytes, so only the pump after each
// block's position is kept.
std::vector<std::string> BlockCalls(const std::vector<std::string>& calls) {
  std::vector<std::string> kept;
  for (const std::string& call : calls) {
    if (call == "PumpMessages" && (kept.empty() || !kept.back().starts_with("ProgressSetPos")))
      continue;
    kept.push_back(call);
  }
  return kept;
}

class Transfer : public ::testing::Test {
 protected:
  Transfer() {
    link_.SetTrace([this](PortDirection direction, const uint8_t*, size_t n) {
      if (direction == PortDirection::Sent) writes_.push_back(n);
    });
  }
  ~Transfer() override { link_.Close(); }

  sim::PrinterSim& OnTcp(int last, sim::Faults faults = {}, int baud = 0) {
    sim::Options options;
    options.faults = faults;
    options.baud = baud;
    options.tcpAddress = "127.0.0." + std::to_string(last);
    Select("TCP/IP", last);
    return Start(std::move(options));
  }

  sim::PrinterSim& OnSerial() {
    sim::PrinterSim& printer = Start({});
    env_.push_back(std::make_unique<ScopedEnv>("VANTORN_COM2", printer.PtyPath().c_str()));
    Select("COM2", 0);
    return printer;
  }

  sim::PrinterSim& OnUsb() {
    sim::PrinterSim& printer = Start({});
    const UsbRoots roots = testing_support::AddFakeUsbPrinter(
        root_.path(), {"lp0", "f00d", "0001", "MFG:Test;", printer.PtyPath()});
    env_.push_back(std::make_unique<ScopedEnv>("VANTORN_SYSFS_ROOT", roots.sysfs.c_str()));
    env_.push_back(std::make_unique<ScopedEnv>("VANTORN_DEV_ROOT", roots.dev.c_str()));
    Select("USB", 0);
    return printer;
  }

  void Select(const std::string& port, int last) {
    port_.port = port;
    port_.address = 0x7F000000u | static_cast<uint32_t>(last);
  }

  // The transfer on the chosen port at kBaud; what it achieved goes to lastTransfer_.
  template <typename Sender>
  int32_t Sent(const Sender& send) {
    JobWindow window(host_, korean_, {});
    link_.SetDevices(DeviceVariablesFromEnvironment());
    const int32_t sent = send(port_.Config(kBaud, port_.flowControl), window);
    lastTransfer_ = window.facts().lastTransfer;
    return sent;
  }
  int32_t Send(const Bytes& payload, int32_t jobKind = 4, int32_t modeBase = 0x74) {
    return Sent([&](const PortConfig& config, JobWindow& window) {
      return SendImage(link_, config, port_.port, jobKind, modeBase, payload, window);
    });
  }
  int32_t SendRaw(const Bytes& image) {
    return Sent([&](const PortConfig& config, JobWindow& window) {
      return SendRawImage(link_, config, port_.port, image, window);
    });
  }

  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const RecordingHost::Message& m : host_.messages)
      texts.push_back(m.caption + ": " + m.text);
    return texts;
  }

  static constexpr int32_t kBaud = 115200;
  PumpingHost host_;
  PortLink link_;
  PortChoice port_{"USB", "115200", 0};
  bool korean_ = false;
  TransferReport lastTransfer_;
  std::vector<size_t> writes_;

 private:
  sim::PrinterSim& Start(sim::Options options) {
    printers_.push_back(testing_support::StartedPrinter(std::move(options)));
    return *printers_.back();
  }
  testing_support::TempDir root_;
  std::vector<std::unique_ptr<sim::PrinterSim>> printers_;
  std::vector<std::unique_ptr<ScopedEnv>> env_;
};

TEST(DownloadFrame, HeadModeByteLengthAndChecksum) {
  EXPECT_EQ(frame::ModeByte(4, 0x74), 0x74);
  EXPECT_EQ(frame::ModeByte(5, 0x65), 0x65);
  EXPECT_EQ(frame::ModeByte(4, 0x60), 0x64) << "the job kind's bits are ORed in";
  EXPECT_EQ(frame::ModeByte(13, 0x64), 0x28);
  EXPECT_EQ(frame::ModeByte(4, 0x1FF), 0xFF) << "only the low 8 bits";

  const struct {
    Bytes payload;
    uint8_t checksum;
  } sums[] = {{{}, 0x00}, {{0x01, 0x02, 0x03}, 0x00}, {{0xFF}, 0xFF}, {{0x5A, 0x0F}, 0x55}};
  for (const auto& c : sums) {
    const Bytes built = frame::Build(0x64, c.payload);
    ASSERT_EQ(built.size(), c.payload.size() + 7);
    EXPECT_EQ(built.back(), c.checksum);
    EXPECT_EQ(Bytes(built.begin() + 6, built.end() - 1), c.payload);
  }
  const Bytes big = frame::Build(0x64, Bytes(0x12345));
  EXPECT_EQ(Bytes(big.begin(), big.begin() + 6), (Bytes{0x1D, 0x7E, 0x64, 0x01, 0x23, 0x45}));
}

TEST(DownloadFrame, BlockSizesByTheFirstThreeLetters) {
  const struct {
    std::string_view port;
    size_t framed;
    size_t raw;
  } cases[] = {{"COM1", 1024, 2048},     {"COM12", 1024, 2048},        {"LPT3", 1024, 2048},
               {"USB", 1024, 2048},      {"/dev/ttyUSB0", 1024, 2048}, {"TCP/IP", 512, 512},
               {"127.0.0.1", 512, 512},  {"com1", 512, 512},           {"CO", 512, 512},
               {"dev/ttyUSB0", 512, 512}};
  for (const auto& c : cases) {
    EXPECT_EQ(frame::BlockSize(c.port, false), c.framed) << c.port;
    EXPECT_EQ(frame::BlockSize(c.port, true), c.raw) << c.port;
  }
}

// TCP is a byte stream: the blocks go in writes of many, the progress still comes a block at a
// time.
TEST_F(Transfer, TcpSendsTheFrameInBlocksOf512WithProgressPerBlock) {
  sim::PrinterSim& printer = OnTcp(120);
  const Bytes payload = Pattern(5000);
  EXPECT_EQ(Send(payload), 5007);
  ASSERT_TRUE(printer.WaitForFrames(1, 5s));
  const sim::DecodedFrame got = printer.Frames().at(0);
  EXPECT_EQ(got.mode, 0x74);
  EXPECT_EQ(got.length, 5000u);
  EXPECT_TRUE(got.checksumOk);
  EXPECT_EQ(got.payload, payload);
  EXPECT_THAT(writes_, ElementsAre(9 * 512u, 399u));
  EXPECT_EQ(BlockCalls(host_.calls), ProgressCalls(9));
  EXPECT_THAT(host_.messages, IsEmpty());
  EXPECT_EQ(link_.Close(), 1) << "the port is closed again";
}

TEST_F(Transfer, SerialSendsBlocksOf1024) {
  sim::PrinterSim& printer = OnSerial();
  // A pseudo-terminal drops what its reader has not taken when the port closes, so each block is
  // let through before the next, and the frame is made of whole blocks.
  host_.onPump = [&printer](int pump) {
    EXPECT_TRUE(printer.WaitForBytes(static_cast<size_t>(pump) * 1024, 5s));
  };
  const Bytes payload = Pattern(20 * 1024 - 7);
  EXPECT_EQ(Send(payload, 5, 0x65), 20 * 1024);
  ASSERT_TRUE(printer.WaitForFrames(1, 5s));
  const sim::DecodedFrame got = printer.Frames().at(0);
  EXPECT_EQ(got.mode, 0x65);
  EXPECT_TRUE(got.checksumOk);
  EXPECT_EQ(got.payload, payload);
  EXPECT_EQ(writes_, std::vector<size_t>(20, 1024));
  EXPECT_EQ(BlockCalls(host_.calls), ProgressCalls(20));
}

TEST_F(Transfer, EmptyPayloadIsOneSevenByteWriteWithoutProgress) {
  sim::PrinterSim& printer = OnTcp(121);
  EXPECT_EQ(Send({}, 4, 0x64), 7);
  ASSERT_TRUE(printer.WaitForBytes(7, 2s));
  EXPECT_EQ(printer.Received(), (Bytes{0x1D, 0x7E, 0x64, 0x00, 0x00, 0x00, 0x00}));
  EXPECT_THAT(writes_, ElementsAre(7u));
  EXPECT_EQ(BlockCalls(host_.calls), ProgressCalls(0));
}

TEST_F(Transfer, UsbFrameOfExactlyOneBlock) {
  sim::PrinterSim& printer = OnUsb();
  EXPECT_EQ(Send(Pattern(1017), 13, 40), 1024);
  ASSERT_TRUE(printer.WaitForFrames(1, 5s));
  EXPECT_EQ(printer.Frames().at(0).mode, 0x28);
  EXPECT_THAT(writes_, ElementsAre(1024u));
  EXPECT_EQ(BlockCalls(host_.calls), ProgressCalls(1));
}

TEST_F(Transfer, RawImageSkipsTheHeadAndRepeatsTheTail) {
  sim::PrinterSim& printer = OnTcp(122);
  EXPECT_EQ(SendRaw({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), 10);
  ASSERT_TRUE(printer.WaitForBytes(10, 2s));
  EXPECT_EQ(printer.Received(), (Bytes{8, 9, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_THAT(host_.messages, IsEmpty());
}

TEST_F(Transfer, RawImageOverUsbGoesInBlocksOf2048) {
  sim::PrinterSim& printer = OnUsb();
  const Bytes image = Pattern(5000);
  EXPECT_EQ(SendRaw(image), 5000);
  ASSERT_TRUE(printer.WaitForBytes(5000, 5s));
  Bytes expected(image.begin() + 8, image.end());
  expected.insert(expected.end(), image.end() - 8, image.end());
  EXPECT_EQ(printer.Received(), expected);
  EXPECT_THAT(writes_, ElementsAre(2048u, 2048u, 904u));
  EXPECT_EQ(BlockCalls(host_.calls), ProgressCalls(2));
}

TEST_F(Transfer, RawImageShorterThanEightBytesIsRefusedBeforeThePortOpens) {
  sim::PrinterSim& printer = OnTcp(123);
  for (const Bytes& image : {Bytes{}, Bytes{1, 2, 3, 4, 5, 6, 7}}) {
    host_.calls.clear();
    host_.messages.clear();
    EXPECT_EQ(SendRaw(image), 0);
    EXPECT_THAT(host_.calls, ElementsAre("MessageBox"));
    EXPECT_THAT(MessageTexts(),
                ElementsAre("DOWNLOAD: Communication error. Unavailable to download."));
  }
  EXPECT_EQ(printer.Connections(), 0u);
}

TEST_F(Transfer, PortThatWillNotOpenShowsItsMessageBeforeTheWindowGoes) {
  Select("TCP/IP", 139);  // nothing listens here
  korean_ = true;
  EXPECT_EQ(Send(Pattern(100)), 0);
  EXPECT_THAT(host_.calls, ElementsAre("ProgressCreate", "MessageBox", "ProgressDestroy"));
  EXPECT_THAT(MessageTexts(), ElementsAre("Port Error: 통신 포트 사용 할 수 없음."));
  EXPECT_EQ(host_.messages.at(0).style.icon, MsgIcon::Exclamation);
}

TEST_F(Transfer, AShortThirdBlockStopsTheTransferWithOneMessage) {
  sim::PrinterSim& printer = OnSerial();
  // A job started from inside the pump closes the port under the transfer, once the printer has
  // the two blocks (a pseudo-terminal drops what its reader has not taken when it closes).
  host_.onPump = [this, &printer](int pump) {
    if (pump > 2) return;
    EXPECT_TRUE(printer.WaitForBytes(static_cast<size_t>(pump) * 1024, 5s));
    if (pump == 2) link_.Close();
  };
  EXPECT_EQ(Send(Pattern(5000)), 2048);
  EXPECT_THAT(MessageTexts(),
              ElementsAre("DOWNLOAD: Communication error. Unavailable to download."));
  EXPECT_EQ(host_.messages.at(0).style.icon, MsgIcon::Stop);
  EXPECT_THAT(writes_, ElementsAre(1024u, 1024u)) << "no remainder after the failed block";
  EXPECT_EQ(host_.calls.back(), "ProgressDestroy");
}

// The kernel takes a whole image into its buffers long before a printer reads it; a printer that
// hangs up then must still make the transfer short, whether or not a write saw the hang-up.
TEST_F(Transfer, PrinterHangingUpAfterTheLastWriteReturnedMakesTheTransferShort) {
  sim::Faults faults;
  faults.disconnectAfter = 100'000;
  OnTcp(126, faults);
  EXPECT_LT(Send(Pattern(400'000)), 400'007);
  EXPECT_THAT(MessageTexts(),
              ElementsAre("DOWNLOAD: Communication error. Unavailable to download."));
  EXPECT_EQ(host_.calls.back(), "ProgressDestroy");
}

// A network printer that stores what it gets at serial speed takes an image for many seconds after
// the kernel has taken it all. The transfer waits for it as long as it keeps taking bytes, and
// the progress it reports is what the printer took, not what the kernel took.
struct Pace {
  int baud;
  size_t payload;
  int address;
};
class PacedTcpPrinter : public Transfer, public ::testing::WithParamInterface<Pace> {};

TEST_P(PacedTcpPrinter, TransferWaitsForItAndProgressFollowsWhatItTook) {
  const Pace pace = GetParam();
  sim::PrinterSim& printer = OnTcp(pace.address, {}, pace.baud);
  std::vector<int64_t> reported;
  // What the printer holds unread sits in its receive buffer, which the kernel doubles.
  const auto mostTaken = [&printer] {
    return static_cast<int64_t>(printer.Received().size()) +
           2 * int64_t{sim::kPrinterReceiveBuffer};
  };
  host_.onProgressBytes = [&](int64_t taken) {
    EXPECT_LE(taken, mostTaken());
    if (reported.empty() || reported.back() != taken) reported.push_back(taken);
  };
  // The window's bar follows the printer too, not the writes the kernel took.
  host_.onProgressSetPos = [&](int position) { EXPECT_LE(int64_t{position} * 512, mostTaken()); };
  const Bytes payload = Pattern(pace.payload);
  const auto frameSize = static_cast<int64_t>(payload.size() + frame::kOverhead);
  EXPECT_EQ(Send(payload), frameSize);
  EXPECT_THAT(host_.messages, IsEmpty());
  // What the printer took may still wait in its receive buffer: up to 25 s of line at 9600 baud.
  ASSERT_TRUE(printer.WaitForFrames(1, 40s));
  EXPECT_TRUE(printer.Frames().at(0).checksumOk);
  ASSERT_FALSE(reported.empty());
  EXPECT_EQ(reported.back(), frameSize);
  EXPECT_GT(reported.size(), 10u) << "the progress moves with the printer";
  EXPECT_EQ(lastTransfer_.taken, frameSize);
}

INSTANTIATE_TEST_SUITE_P(Transfer, PacedTcpPrinter,
                         ::testing::Values(Pace{115200, 60'000, 127}, Pace{9600, 30'000, 128}),
                         [](const ::testing::TestParamInfo<Pace>& pace) {
                           return std::to_string(pace.param.baud);
                         });

// A port that fails the first attempt and opens on the second shows no message.
TEST_F(Transfer, PortThatOpensOnlyAtTheSecondAttemptShowsNoMessage) {
  testing_support::SecondAttemptListener printer(125);
  Select("TCP/IP", 125);
  const Bytes payload = Pattern(600);
  EXPECT_EQ(Send(payload), 607);
  EXPECT_EQ(printer.Received(), frame::Build(0x74, payload));
  EXPECT_THAT(host_.messages, IsEmpty());
}

}  // namespace
