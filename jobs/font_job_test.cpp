// The Ext' Font job, with the simulated printer on loopback TCP and on a pseudo-terminal standing
// in for a parallel port whose print queue a CUPS daemon of the test's own holds. Addresses:
// 127.0.0.180 - 127.0.0.189, 127.0.0.195 and 127.0.0.24 (testing/loopback.h).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fonts/catalogue.h"
#include "fonts/scramble.h"
#include "jobs/font_job.h"
#include "link/port_link.h"
#include "sim/printer_sim.h"
#include "testing/job_bench.h"
#include "testing/private_cupsd.h"
#include "testing/recording_host.h"
#include "testing/scoped_env.h"
#include "testing/started_printer.h"
#include "testing/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
using Shown = RecordingHost::Shown;
using testing_support::ScopedEnv;

constexpr FontScrambleKey kKey{0x3C, 0xA5, 0x00, 0x7E, 0xFF, 0x18, 0x81};
constexpr char kKeyHex[] = "3ca5007eff1881";

// "Do you want to download " and the font's words.
Shown Question(std::string_view font) {
  return {"FONT", "Do you want to download " + std::string(font), MsgIcon::None};
}
const Shown kCompleted{"FONT",
                       "Font download completed,\r\nAfter printer rebooting, it will be applied "
                       "[Prohibited to power-off]",
                       MsgIcon::Information};
const Shown kNotDownloaded{"FONT", "Communication error. Unavailable to download.", MsgIcon::Stop};
const Shown kNotSupported{"FONT",
                          "Current version does not support.\r\n\r\nSupportable firmware "
                          "BIG5/GB2312/KOREAN/KANJI\r\n",
                          MsgIcon::Exclamation};
const Shown kRecoveryMode{"FONT", "Not supported in recovery mode", MsgIcon::Exclamation};
const Shown kKeyMissing{"FONT",
                        "This printer takes its font scrambled, and no font scramble key is set. "
                        "Set VANTORN_FONT_SCRAMBLE_KEY, or font_scramble_key in vantorn.conf, to "
                        "its 14 hexadecimal digits.",
                        MsgIcon::Stop};

std::span<const uint8_t> Image(FontImageId id) {
  return FontImageOf(id).bytes;
}

Bytes Of(std::span<const uint8_t> bytes) {
  return {bytes.begin(), bytes.end()};
}

class FontJob : public ::testing::Test {
 protected:
  // A printer answering with token on port 9100 of 127.0.0.last, selected in the window.
  sim::PrinterSim& OnTcp(int last, std::string_view token) {
    sim::Options options;
    options.tcpAddress = "127.0.0." + std::to_string(last);
    options.profile = sim::TokenPrinter(token);
    printers_.push_back(testing_support::StartedPrinter(std::move(options)));
    bench_.port.port = "TCP/IP";
    bench_.port.address = 0x7F000000u | static_cast<uint32_t>(last);
    return *printers_.back();
  }

  // The job on the chosen port, with no file chosen: what it did.
  FontDownloadReport DownloadFont() {
    JobWindow window = bench_.Window();
    return RunFontJob({bench_.port, bench_.file.model}, bench_.Link(), window, bench_.Queues())
        .report;
  }

  testing_support::JobBench bench_;
  RecordingHost& host_ = bench_.host;
  testing_support::TempDir dir_;
  // No configuration file of the machine's user gives a key; the tests set it as they need.
  ScopedEnv config_{"XDG_CONFIG_HOME", dir_.path().c_str()};
  ScopedEnv key_{"VANTORN_FONT_SCRAMBLE_KEY", kKeyHex};
  std::vector<std::unique_ptr<sim::PrinterSim>> printers_;
};

// Each family's question, then its payload in one frame with the query's mode base: the
// catalogue image as stored, or scrambled for the printers of codes 3 and 18, and for code 8 the
// GB2312 and Korean images one behind the other, never scrambled.
TEST_F(FontJob, EachFamilyGoesOutAsOneFrameOfItsPayload) {
  using enum FontImageId;
  const struct {
    std::string_view token;
    std::string_view question;
    uint8_t mode;
    FontImageId image;
    std::optional<FontImageId> second;
    bool scrambled;
  } cases[] = {
      {"_P508BIG5", "BIG5 font?", 0x65, Big5, {}, false},
      {"_YICGB23V104", "GB2312 font?", 0x75, Gb2312, {}, true},  // code 18
      {"_P508HAN", "Korean font?", 0x65, Korean, {}, false},
      {"_M31QZKANV520", "KANJI font?", 0x65, Kanji, {}, true},  // code 3
      {"_W66JHAN", "Korean font[U]?", 0x65, KoreanU, {}, false},
      // The question of code 3, for the second Korean image.
      {"_YICHANV104", "Korean font?", 0x75, Korean2, {}, true},
      {"_BX770HANII", "Korean font[24Col]?", 0x75, Korean24Col, {}, false},
      // Code 3, and still not scrambled; the Korean image begins at byte 565,248.
      {"_M31QZGB+KRV520", "GB23+Korean font?", 0x65, Gb2312, Korean, false},
      {"_P508HAN3", "Korean3 font?", 0x65, Korean3, {}, false},
  };
  int address = 180;
  for (const auto& c : cases) {
    host_.messages.clear();
    sim::PrinterSim& printer = OnTcp(address, c.token);
    host_.yesNoAnswers = {MsgAnswer::Yes};
    const FontDownloadReport report = DownloadFont();
    EXPECT_EQ(host_.ShownMessages(), (std::vector<Shown>{Question(c.question), kCompleted}))
        << c.token;
    EXPECT_TRUE(report.completed) << c.token;
    EXPECT_EQ(report.scrambled, c.scrambled) << c.token;
    ASSERT_TRUE(printer.WaitForFrames(1, 5s)) << c.token;
    const sim::DecodedFrame frame = printer.Frames().at(0);
    EXPECT_EQ(frame.mode, c.mode) << c.token;
    EXPECT_TRUE(frame.checksumOk) << c.token;
    Bytes expected = c.scrambled ? ScrambleFontImage(Image(c.image), kKey) : Of(Image(c.image));
    if (c.second) {
      EXPECT_EQ(expected.size(), 565'248u);
      const Bytes second = Of(Image(*c.second));
      expected.insert(expected.end(), second.begin(), second.end());
    }
    EXPECT_EQ(frame.length, expected.size()) << c.token;
    EXPECT_TRUE(frame.payload == expected) << c.token;
    ++address;
  }
}

// Whatever ends the job before the transfer, nothing but the query reaches the printer.
TEST_F(FontJob, RefusalsAndNoSendNoFrame) {
  const struct {
    std::string name;
    std::string_view token;
    const char* key;  // the setting; nullptr: none
    int16_t korean;
    std::vector<Shown> shown;
  } cases[] = {
      {"No", "_P508HAN", kKeyHex, 0, {Question("Korean font?")}},
      {"No in Korean",
       "_P508HAN",
       kKeyHex,
       1,
       {{"FONT", "한글 폰트 다운로드 하시겠습니까? ", MsgIcon::None}}},
      // A printer of code 18 takes the second Korean image only from version 104 on.
      {"family 0 with 117", "_YICHANV103", kKeyHex, 0, {kNotSupported}},
      {"recovery mode", "_S27QRTV104HAN", kKeyHex, 0, {kRecoveryMode}},
      {"no key for a scrambled font", "_YICHANV104", nullptr, 0, {kKeyMissing}},
      {"malformed key",
       "_YICHANV104",
       "3ca5007eff18",
       0,
       {{"FONT",
         "The font scramble key cannot be used: the font scramble key (font_scramble_key, "
         "VANTORN_FONT_SCRAMBLE_KEY) read from the environment variable "
         "VANTORN_FONT_SCRAMBLE_KEY is not 14 hexadecimal digits",
         MsgIcon::Stop}}},
      // The key is read only for a font that goes scrambled.
      {"no key needed", "_P508HAN", "not a key", 0, {Question("Korean font?")}},
  };
  for (const auto& c : cases) {
    host_.messages.clear();
    bench_.korean = c.korean != 0;
    ScopedEnv key{"VANTORN_FONT_SCRAMBLE_KEY", c.key};
    sim::PrinterSim& printer = OnTcp(189, c.token);
    host_.yesNoAnswers = {MsgAnswer::No};
    const FontDownloadReport report = DownloadFont();
    EXPECT_EQ(host_.ShownMessages(), c.shown) << c.name;
    EXPECT_FALSE(report.completed) << c.name;
    EXPECT_EQ(printer.Connections(), 1u) << c.name << ": the query's only";
    EXPECT_TRUE(printer.Frames().empty()) << c.name;
    printers_.clear();  // the next case takes the same address
  }
}

// Without a key the details say where it was looked for, by full paths, and which lines of those
// files name no setting: a misspelt name is the usual reason a key set by hand is not found.
TEST_F(FontJob, NoKeyDetailsNameTheFilesAndTheLinesThatSetNothing) {
  std::filesystem::create_directory(dir_ / "vantorn");
  std::ofstream(dir_ / "vantorn/vantorn.conf") << "font_scramble_kee = " << kKeyHex << "\n";
  ScopedEnv key{"VANTORN_FONT_SCRAMBLE_KEY", nullptr};
  sim::PrinterSim& printer = OnTcp(24, "_YICHANV104");
  (void)DownloadFont();
  EXPECT_EQ(host_.ShownMessages(), std::vector<Shown>{kKeyMissing});
  ASSERT_EQ(host_.messages.size(), 1u);
  const std::string file = dir_ / "vantorn/vantorn.conf";
  EXPECT_THAT(host_.messages[0].details,
              ::testing::StartsWith("no font_scramble_key line in " + file +
                                    " or /etc/vantorn/vantorn.conf, and "
                                    "VANTORN_FONT_SCRAMBLE_KEY is not set; " +
                                    file + " line 1: font_scramble_kee is no setting"));
  // The window's language says where, and the settings reader's line follows as it wrote it.
  bench_.korean = true;
  host_.messages.clear();
  (void)DownloadFont();
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_THAT(host_.messages[0].details,
              ::testing::StartsWith(file +
                                    " 또는 /etc/vantorn/vantorn.conf에 font_scramble_key 줄이 "
                                    "없고, VANTORN_FONT_SCRAMBLE_KEY도 설정되어 있지 않습니다. " +
                                    file + " line 1: font_scramble_kee is no setting"));
  EXPECT_TRUE(printer.Frames().empty());
}

// The transfer opens the port afresh; when that fails its own message comes first, then the job's.
TEST_F(FontJob, PortThatDoesNotOpenForTheTransferIsACommunicationError) {
  sim::PrinterSim& printer = OnTcp(195, "_P508HAN");
  host_.onMessage = [&printer](const std::string&) { printer.Stop(); };
  host_.yesNoAnswers = {MsgAnswer::Yes};
  const FontDownloadReport report = DownloadFont();
  EXPECT_EQ(host_.ShownMessages(),
            (std::vector<Shown>{
                Question("Korean font?"),
                {"Port Error", "Communication port is unable to connect.", MsgIcon::Exclamation},
                kNotDownloaded}));
  EXPECT_FALSE(report.completed);
  EXPECT_EQ(report.family, 3);
}

// On a parallel port the print queues that print to it give it up from before the query until
// the job ends, whichever way it ends.
TEST_F(FontJob, ParallelPortIsTakenFromItsPrintQueuesForTheJobOnly) {
  testing_support::PrivateCupsd cupsd;
  ASSERT_TRUE(cupsd.started()) << cupsd.Log();
  // One device path for every printer the test starts: a link to its pseudo-terminal.
  const std::string device = dir_ / "lpt2";
  const ScopedEnv lpt2{"VANTORN_LPT2", device.c_str()};
  const std::string uri = "parallel:" + device;
  ASSERT_TRUE(cupsd.AddQueue("receipts", uri)) << cupsd.Log();
  std::vector<std::string> seen;  // the queue's device at each message
  host_.onMessage = [&](const std::string&) {
    seen.push_back(cupsd.Queue("receipts").value().deviceUri);
  };
  bench_.port.port = "LPT2";
  const auto run = [&](std::string_view token, MsgAnswer answer) {
    sim::Options options;
    options.ptyLink = device;
    options.profile = sim::TokenPrinter(token);
    printers_.clear();
    printers_.push_back(testing_support::StartedPrinter(std::move(options)));
    host_.messages.clear();
    seen.clear();
    host_.yesNoAnswers = {answer};
    return DownloadFont();
  };
  const std::string moved = "file:/dev/null";

  EXPECT_FALSE(run("_P508HAN", MsgAnswer::No).completed);
  EXPECT_EQ(host_.ShownMessages(), (std::vector<Shown>{Question("Korean font?")}));
  EXPECT_EQ(seen, (std::vector<std::string>{moved}));
  EXPECT_EQ(cupsd.Queue("receipts").value().deviceUri, uri);

  EXPECT_FALSE(run("_S27QRTV104HAN", MsgAnswer::Yes).completed);
  EXPECT_EQ(host_.ShownMessages(), (std::vector<Shown>{kRecoveryMode}));
  EXPECT_EQ(seen, (std::vector<std::string>{moved}));
  EXPECT_EQ(cupsd.Queue("receipts").value().deviceUri, uri);

  EXPECT_TRUE(run("_P508HAN", MsgAnswer::Yes).completed);
  EXPECT_EQ(host_.ShownMessages(), (std::vector<Shown>{Question("Korean font?"), kCompleted}));
  // Back on the port before the outcome is shown.
  EXPECT_EQ(seen, (std::vector<std::string>{moved, uri}));
  const auto queue = cupsd.Queue("receipts");
  ASSERT_TRUE(queue);
  EXPECT_EQ(queue->deviceUri, uri);
  EXPECT_EQ(queue->state, 3) << "takes jobs again";
  ASSERT_TRUE(printers_.back()->WaitForFrames(1, 5s));
  EXPECT_EQ(printers_.back()->Frames().at(0).payload.size(), 606'208u);
}

}  // namespace
