// The firmware job, with the simulated printer on loopback TCP and on a
// pseudo-terminal standing in for a serial port whose print queues a CUPS daemon of the test's
// own holds. Addresses: 127.0.0.3, 127.0.0.140 - 127.0.0.142, 127.0.0.150 - 127.0.0.159 and
// 127.0.0.170 - 127.0.0.179 (testing/loopback.h).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/model_tag_scan.h"
#include "jobs/firmware_job.h"
#include "link/port_link.h"
#include "printer/model_token.h"
#include "printer/printer_commands.h"
#include "sim/firmware_image.h"
#include "sim/printer_sim.h"
#include "testing/fake_usb.h"
#include "testing/file_swapper.h"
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

const Shown kQuestion{"FIRMWARE", "Do you want to download firmware?", MsgIcon::None};
const Shown kRecoveryQuestion{"FIRMWARE", "Do you want to download [Recovery Mode] firmware?",
                              MsgIcon::None};
const Shown kCompleted{"Firmware",
                       "Firmware download completed,\r\nAfter printer rebooting, it will be "
                       "applied [Prohibited to power-off]",
                       MsgIcon::Information};
const Shown kNotDownloaded{"FIRMWARE", "Communication error. Unavailable to download.",
                           MsgIcon::Stop};
const Shown kNotSupported{"FIRMWARE", "It is not supported by the current firmware version.",
                          MsgIcon::Stop};

Bytes TaggedImage(std::string_view tag) {
  return sim::ImageBytes(kTaggedImageSize, tag);
}

class FirmwareJob : public ::testing::Test {
 protected:
  // FILE OPEN on a file of these bytes, as the operator would choose it.
  void Choose(const Bytes& bytes, const std::string& name = "image.bin") {
    const std::string path = dir_ / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(bench_.ChooseFile(path));
  }

  // The job on the chosen port and file. The code a ".fmw" name gives stays with the file, as
  // the window keeps it.
  FirmwareOutcome Download() {
    JobWindow window = bench_.Window();
    const FirmwareOutcome outcome = RunFirmwareJob({bench_.port, ChosenFileOf(bench_.file), false},
                                                   bench_.Link(), window, bench_.Queues());
    if (outcome.nameModel) bench_.file.model = bench_.file.fmwModel = *outcome.nameModel;
    return outcome;
  }

  // A printer answering with token on port 9100 of 127.0.0.last, selected in the window.
  sim::PrinterSim& OnTcp(int last, std::string_view token, sim::Faults faults = {}) {
    return OnTcp(last, sim::TokenPrinter(token), faults);
  }
  sim::PrinterSim& OnTcp(int last, sim::PrinterProfile profile, sim::Faults faults = {}) {
    sim::Options options;
    options.tcpAddress = "127.0.0." + std::to_string(last);
    options.profile = std::move(profile);
    options.faults = faults;
    sim::PrinterSim& printer = Start(std::move(options));
    bench_.port.port = "TCP/IP";
    bench_.port.address = 0x7F000000u | static_cast<uint32_t>(last);
    return printer;
  }

  // A printer answering with token on the pseudo-terminal that COM3 stands for, selected in the
  // window.
  sim::PrinterSim& OnCom3(std::string_view token) {
    sim::Options options;
    options.profile = sim::TokenPrinter(token);
    sim::PrinterSim& printer = Start(std::move(options));
    com3_.emplace("VANTORN_COM3", printer.PtyPath().c_str());
    bench_.port.port = "COM3";
    return printer;
  }

  // A printer answering with token as the USB printer, its IEEE-1284 id naming it for the print
  // system's usb backend, selected in the window.
  sim::PrinterSim& OnUsb(std::string_view token) {
    sim::Options options;
    options.profile = sim::TokenPrinter(token);
    sim::PrinterSim& printer = Start(std::move(options));
    const UsbRoots roots = testing_support::AddFakeUsbPrinter(
        dir_.path(), {"lp0", "1a2b", "3c4d", "MFG:Vantorn;MDL:VT-80;SN:A1;", printer.PtyPath()});
    sysfs_.emplace("VANTORN_SYSFS_ROOT", roots.sysfs.c_str());
    dev_.emplace("VANTORN_DEV_ROOT", roots.dev.c_str());
    bench_.port.port = "USB";
    return printer;
  }

  // What the job showed, from its first question on.
  std::vector<Shown> Shown_() const { return host_.ShownMessages(); }

  testing_support::TempDir dir_;
  testing_support::JobBench bench_;
  RecordingHost& host_ = bench_.host;

 private:
  sim::PrinterSim& Start(sim::Options options) {
    printers_.push_back(testing_support::StartedPrinter(std::move(options)));
    return *printers_.back();
  }
  std::vector<std::unique_ptr<sim::PrinterSim>> printers_;
  std::optional<testing_support::ScopedEnv> com3_;
  std::optional<testing_support::ScopedEnv> sysfs_;
  std::optional<testing_support::ScopedEnv> dev_;
};

TEST_F(FirmwareJob, TaggedImagesGoOutAsOneFrameOfTheirStretch) {
  const struct {
    std::string_view fileTag;
    std::string_view token;
    std::vector<Shown> questions;
    uint8_t mode;
    size_t offset;
    size_t size;
  } cases[] = {
      {"_W66J", "_W66J", {kQuestion}, 0x64, 0, 327'680},
      {"_CEW58", "_CEW58", {kQuestion}, 0x94, 131'072, 393'216},
      // A printer in recovery mode takes the mode base of the file's code, after a second question.
      {"_UPO", "_S27QRTV104", {kQuestion, kRecoveryQuestion}, 0x84, 0, 491'520},
  };
  int address = 140;
  for (const auto& c : cases) {
    host_.messages.clear();
    const Bytes file = TaggedImage(c.fileTag);
    Choose(file);
    sim::PrinterSim& printer = OnTcp(address++, c.token);
    host_.yesNoAnswers.assign(c.questions.size(), MsgAnswer::Yes);
    // Each completed download counts, for the window's counter.
    EXPECT_TRUE(Download().counted) << c.fileTag;

    std::vector<Shown> expected = c.questions;
    expected.push_back(kCompleted);
    EXPECT_EQ(Shown_(), expected) << c.fileTag;
    ASSERT_TRUE(printer.WaitForFrames(1, 5s)) << c.fileTag;
    const sim::DecodedFrame frame = printer.Frames().at(0);
    EXPECT_EQ(frame.mode, c.mode) << c.fileTag;
    EXPECT_TRUE(frame.checksumOk) << c.fileTag;
    const auto first = file.begin() + static_cast<std::ptrdiff_t>(c.offset);
    EXPECT_EQ(frame.payload, Bytes(first, first + static_cast<std::ptrdiff_t>(c.size)))
        << c.fileTag;
  }
}

// Another model's image renamed over the file once FILE OPEN has read it: what goes out is what
// was checked, not what the name holds by the time the printer is asked.
TEST_F(FirmwareJob, TheImageSentIsTheOneCheckedThoughTheFileIsReplacedMeanwhile) {
  const Bytes checked = TaggedImage("_W66J");
  testing_support::FileSwapper swapper(dir_ / "image.bin", TaggedImage("_CEW58"));
  Choose(checked);
  ASSERT_TRUE(swapper.WaitForSwap(5s));
  sim::PrinterSim& printer = OnTcp(3, "_W66J");
  host_.yesNoAnswers = {MsgAnswer::Yes};
  Download();

  EXPECT_EQ(Shown_(), (std::vector<Shown>{kQuestion, kCompleted}));
  ASSERT_TRUE(printer.WaitForFrames(1, 5s));
  EXPECT_EQ(printer.Frames().at(0).payload, Bytes(checked.begin(), checked.begin() + 327'680));
}

Bytes Marked(size_t size) {
  Bytes bytes(size, 0x11);
  std::copy(kFileMarker.begin(), kFileMarker.end(), bytes.begin() + 20);
  return bytes;
}

TEST_F(FirmwareJob, RefusalsBeforeAnyTrafficLeaveThePrinterAndCursorAlone) {
  const Shown noFile{"File Error", "There is no firmware file.", MsgIcon::Stop};
  const Shown tooLarge{"Font Size error", "Firmware file is not correct.(MAX 512KBYTE)",
                       MsgIcon::Stop};
  const struct {
    std::string name;
    std::string_view earlierTag;  // chosen first, so its ModelCode is left over
    Bytes file;
    std::string fileName;
    std::vector<MsgAnswer> answers;
    std::vector<Shown> shown;
  } cases[] = {
      {"no tag: ModelCode 0", "", TaggedImage(""), "image.bin", {}, {kNotSupported}},
      {"operator says No", "", TaggedImage("_W66J"), "image.BIN", {MsgAnswer::No}, {kQuestion}},
      {"blank after bin", "", TaggedImage("_W66J"), "image.bin ", {}, {noFile}},
      {"other ending", "", TaggedImage("_W66J"), "image.hex", {}, {noFile}},
      {"fmw of no family", "", TaggedImage("_W66J"), "zx550.fmw", {}, {noFile}},
      {"one byte over 512 KiB", "_W66J", Marked(kTaggedImageSize + 1), "image.bin", {}, {tooLarge}},
      // Code 23 left over from an earlier file: nothing lies behind its offset in this one.
      {"code 23, short file", "_CEW58", Marked(100'000), "image.bin", {}, {kNotSupported}},
  };
  int address = 150;
  for (const auto& c : cases) {
    if (!c.earlierTag.empty()) Choose(TaggedImage(c.earlierTag));
    Choose(c.file, c.fileName);
    host_.messages.clear();
    host_.calls.clear();
    sim::PrinterSim& printer = OnTcp(address++, "_W66J");
    host_.yesNoAnswers.assign(c.answers.begin(), c.answers.end());
    Download();
    EXPECT_EQ(Shown_(), c.shown) << c.name;
    EXPECT_EQ(printer.Connections(), 0u) << c.name;
    EXPECT_EQ(std::count(host_.calls.begin(), host_.calls.end(), "BeginWaitCursor"),
              std::count(host_.calls.begin(), host_.calls.end(), "EndWaitCursor"))
        << c.name;
  }
  EXPECT_EQ(bench_.file.model, 23);  // a refusal leaves the file's code as it was
}

// A file of noise, the same in every run, with no marker anywhere in it.
Bytes RandomBytes(size_t size) {
  std::mt19937 generator(1264);
  Bytes bytes(size);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(generator());
  EXPECT_EQ(std::search(bytes.begin(), bytes.end(), kFileMarker.begin(), kFileMarker.end()),
            bytes.end());
  return bytes;
}

// Whatever stops a chosen file, the system's message stays as it is and the details say what is
// wrong with the file, in the window's language: FILE OPEN's reason for one it rejected, the name
// rule, the missing tag, or the printer's token beside the file's tag.
TEST_F(FirmwareJob, RefusedFilesSayWhyInTheDetails) {
  const Shown noFile{"File Error", "There is no firmware file.", MsgIcon::Stop};
  const Shown mismatch{"FIRMWARE", "Firmware and Model do not match.", MsgIcon::Stop};
  const struct {
    std::string fileName;
    Bytes file;
    bool korean;
    std::vector<Shown> shown;
    std::string details;  // of the last message
  } cases[] = {
      {"empty.bin", {}, false, {noFile}, "the file is empty"},
      {"random.bin",
       RandomBytes(300 * 1024),
       false,
       {noFile},
       "it is 307,200 bytes, not the 524,288 of a tagged image, and carries no marker \"Qox\""},
      // Taken by FILE OPEN after one it rejected: the name's reason, not the last file's.
      {"image.hex",
       TaggedImage("_W66J"),
       false,
       {noFile},
       "the name \"image.hex\" ends neither in .bin nor in .fmw after the head of a known model"},
      {"untagged.bin",
       TaggedImage(""),
       false,
       {kNotSupported},
       "file untagged.bin carries no model tag (model code 0); the printer was not asked"},
      {"other.bin",
       TaggedImage("_CEW58"),
       false,
       {kQuestion, mismatch},
       "file other.bin carries the model tag _CEW58 (model code 23); the printer's model token "
       "is \"_W66J\" (model code 2)"},
      {"short.bin",
       Bytes(1264, 0x20),
       true,
       {{"File Error", "펌웨어 파일 없음.", MsgIcon::Stop}},
       "파일 크기가 1,264바이트로 모델 태그 이미지의 크기(524,288바이트)가 아니며, 마커 \"Qox\"도 "
       "없습니다."},
  };
  sim::PrinterSim& printer = OnTcp(179, "_W66J");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileName);
    bench_.korean = c.korean;
    Choose(c.file, c.fileName);
    host_.messages.clear();
    host_.yesNoAnswers = {MsgAnswer::Yes};
    EXPECT_FALSE(Download().completed);
    EXPECT_EQ(Shown_(), c.shown);
    ASSERT_FALSE(host_.messages.empty());
    EXPECT_EQ(host_.messages.back().details, c.details);
  }
  EXPECT_TRUE(printer.Frames().empty());
}

TEST_F(FirmwareJob, MismatchedPrinterGetsNoFrame) {
  Choose(TaggedImage("_W66J"));
  sim::PrinterSim& printer = OnTcp(157, "_M31");
  host_.yesNoAnswers = {MsgAnswer::Yes};
  EXPECT_FALSE(Download().counted);
  EXPECT_EQ(Shown_(),
            (std::vector<Shown>{kQuestion,
                                {"FIRMWARE", "Firmware and Model do not match.", MsgIcon::Stop}}));
  EXPECT_TRUE(printer.Frames().empty());
  EXPECT_EQ(printer.Connections(), 1u);  // the identification's only
}

// How long a transfer waits is the printer's to say: one that hangs up fails at once, one that is
// busy for a while (its TCP still answers) is waited for and gets the whole frame, one that answers
// but never takes another byte fails once it has taken nothing for 20 s.
TEST_F(FirmwareJob, ThePrinterDecidesWhetherTheTransferWaitsOrFails) {
  const Shown writeFailed{"DOWNLOAD", "Communication error. Unavailable to download.",
                          MsgIcon::Stop};
  const Bytes image = TaggedImage("_W66J");
  sim::Faults hangsUp;
  hangsUp.disconnectAfter = 100'000;
  // In the last stretch every byte is already acknowledged into the printer's buffer when it hangs
  // up with some of them unread.
  sim::Faults hangsUpLate;
  hangsUpLate.disconnectAfter = 327'687 - 11'696;
  sim::Faults busy;
  busy.busyAfter = 100'000;
  busy.busyHold = 8s;
  sim::Faults stalls;
  stalls.stallAfter = 100'000;
  const struct {
    std::string name;
    int address;
    sim::Faults faults;
    std::vector<Shown> shown;
    std::string details;  // of the last message
    bool busy;            // the progress window said the printer is busy
  } cases[] = {
      {"hangs up",
       158,
       hangsUp,
       {kQuestion, writeFailed, kNotDownloaded},
       "the printer reset the connection before taking the whole image; it acknowledged ",
       false},
      {"hangs up in the last stretch",
       174,
       hangsUpLate,
       {kQuestion, writeFailed, kNotDownloaded},
       "the printer reset the connection before taking the whole image; it acknowledged ",
       false},
      {"busy for 8 s", 172, busy, {kQuestion, kCompleted}, "", true},
      {"stops reading for good",
       173,
       stalls,
       {kQuestion, writeFailed, kNotDownloaded},
       "; it answered but took nothing for 20 s",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Choose(image);
    sim::PrinterSim& printer = OnTcp(c.address, "_W66J", c.faults);
    host_.messages.clear();
    host_.calls.clear();
    host_.yesNoAnswers = {MsgAnswer::Yes};
    Download();
    EXPECT_EQ(Shown_(), c.shown);
    EXPECT_THAT(host_.messages.back().details, ::testing::HasSubstr(c.details));
    EXPECT_EQ(std::count(host_.calls.begin(), host_.calls.end(), "ProgressBusy 5"), c.busy ? 1 : 0);
    if (c.shown.back() == kCompleted) {
      ASSERT_TRUE(printer.WaitForFrames(1, 5s));
      EXPECT_EQ(printer.Frames().at(0).payload, Bytes(image.begin(), image.begin() + 327'680));
    }
  }
}

// A file marked for the raw form goes out after the marker exchange: bytes 8 to the end, then the
// last 8 again, on a connection of its own.
TEST_F(FirmwareJob, MarkedImageGoesOutRawAfterTheMarkerExchange) {
  Bytes file = Marked(200'000);
  for (size_t i = 100; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 13);
  Choose(file, "BX550R.fmw");
  sim::PrinterProfile profile;
  profile.markerReply = {'Q', 'o', 'x'};
  profile.lengthReply = {1, 2, 3, 4};
  sim::PrinterSim& printer = OnTcp(170, profile);
  host_.yesNoAnswers = {MsgAnswer::Yes};
  Download();
  EXPECT_EQ(Shown_(), (std::vector<Shown>{kQuestion, kCompleted}));

  Bytes expected(printer_wire::kMarkerQuery.begin(), printer_wire::kMarkerQuery.end());
  const auto announcement = LengthAnnouncement(static_cast<int64_t>(file.size()));
  ASSERT_TRUE(announcement);
  expected.insert(expected.end(), announcement->begin(), announcement->end());
  expected.insert(expected.end(), printer_wire::kMarkerStart.begin(),
                  printer_wire::kMarkerStart.end());
  expected.insert(expected.end(), file.begin() + 8, file.end());
  expected.insert(expected.end(), file.end() - 8, file.end());
  ASSERT_TRUE(printer.WaitForBytes(expected.size(), 5s));
  EXPECT_EQ(printer.Received(), expected);
  EXPECT_EQ(printer.Connections(), 2u);
}

// A printer in recovery mode has no mode base for a code 30 file: refused after the question,
// before any image goes out.
TEST_F(FirmwareJob, RecoveryModePrinterRefusesAFileWithoutARecoveryModeBase) {
  Choose(TaggedImage("_W66J"), "BX550R.fmw");
  sim::PrinterSim& printer = OnTcp(171, "_S27QRTV104");
  host_.yesNoAnswers = {MsgAnswer::Yes, MsgAnswer::Yes};
  Download();
  EXPECT_EQ(Shown_(), (std::vector<Shown>{kQuestion, kNotSupported}));
  EXPECT_EQ(bench_.file.model, 30);
  EXPECT_TRUE(printer.Frames().empty());
  EXPECT_EQ(printer.Connections(), 1u);  // the identification's only
}

// On a serial port the print queues that print to it give it up from before the question until
// the outcome is shown, after a download as after a No, and keep their own settings.
TEST_F(FirmwareJob, SerialPortIsTakenFromItsPrintQueuesForTheJobOnly) {
  testing_support::PrivateCupsd cupsd;
  ASSERT_TRUE(cupsd.started()) << cupsd.Log();
  sim::PrinterSim& printer = OnCom3("_W66J");
  const std::string device = "serial:" + printer.PtyPath();
  const std::map<std::string, std::string> queues{{"receipts", device + "?baud=115200"},
                                                  {"kitchen", device}};
  for (const auto& [name, uri] : queues) ASSERT_TRUE(cupsd.AddQueue(name, uri)) << cupsd.Log();
  std::vector<std::map<std::string, std::string>> seen;  // each queue's device at each message
  host_.onMessage = [&](const std::string&) {
    std::map<std::string, std::string> now;
    for (const auto& [name, uri] : queues) now[name] = cupsd.Queue(name).value().deviceUri;
    seen.push_back(now);
  };
  const std::map<std::string, std::string> moved{{"receipts", "file:/dev/null"},
                                                 {"kitchen", "file:/dev/null"}};
  Choose(TaggedImage("_W66J"));

  host_.yesNoAnswers = {MsgAnswer::Yes};
  Download();
  EXPECT_EQ(Shown_(), (std::vector<Shown>{kQuestion, kCompleted}));
  EXPECT_EQ(seen, (std::vector<std::map<std::string, std::string>>{moved, queues}));
  ASSERT_TRUE(printer.WaitForFrames(1, 5s));
  EXPECT_EQ(printer.Frames().at(0).mode, 0x64);
  EXPECT_TRUE(printer.Frames().at(0).checksumOk);

  host_.messages.clear();
  seen.clear();
  const size_t received = printer.Received().size();
  host_.yesNoAnswers = {MsgAnswer::No};
  Download();
  EXPECT_EQ(Shown_(), (std::vector<Shown>{kQuestion}));
  EXPECT_EQ(seen, (std::vector<std::map<std::string, std::string>>{moved}));
  for (const auto& [name, uri] : queues) {
    const auto queue = cupsd.Queue(name);
    ASSERT_TRUE(queue);
    EXPECT_EQ(queue->deviceUri, uri) << name;
    EXPECT_EQ(queue->state, 3) << name << " takes jobs again";
  }
  EXPECT_EQ(printer.Received().size(), received) << "nothing goes out after a No";
}

// On USB the queues of the printer the link opens hold their jobs from before the question until
// the outcome is shown, keeping their device, so that the print system's usb backend does not take
// the printer from under the download; a queue of another printer goes on printing.
TEST_F(FirmwareJob, UsbPrintersQueuesHoldTheirJobsForTheJobOnly) {
  testing_support::PrivateCupsd cupsd;
  ASSERT_TRUE(cupsd.started()) << cupsd.Log();
  sim::PrinterSim& printer = OnUsb("_W66J");
  const std::map<std::string, std::string> queues{
      {"receipts", "usb://Vantorn/VT-80?serial=A1"},
      {"other-printer", "usb://Vantorn/VT-80?serial=B2"},
      {"other-model", "usb://Vantorn/VT-90"}};
  for (const auto& [name, uri] : queues) ASSERT_TRUE(cupsd.AddQueue(name, uri)) << cupsd.Log();
  std::vector<std::map<std::string, std::string>> seen;  // each queue's device and state
  host_.onMessage = [&](const std::string&) {
    std::map<std::string, std::string> now;
    for (const auto& [name, uri] : queues) {
      const auto queue = cupsd.Queue(name).value();
      now[name] = queue.deviceUri + (queue.state == 5 ? " stopped" : " takes jobs");
    }
    seen.push_back(now);
  };
  std::map<std::string, std::string> printing;
  for (const auto& [name, uri] : queues) printing[name] = uri + " takes jobs";
  std::map<std::string, std::string> held = printing;
  held["receipts"] = queues.at("receipts") + " stopped";
  Choose(TaggedImage("_W66J"));

  host_.yesNoAnswers = {MsgAnswer::Yes};
  Download();
  EXPECT_EQ(Shown_(), (std::vector<Shown>{kQuestion, kCompleted}));
  EXPECT_EQ(seen, (std::vector<std::map<std::string, std::string>>{held, printing}));
  ASSERT_TRUE(printer.WaitForFrames(1, 5s));
  EXPECT_TRUE(printer.Frames().at(0).checksumOk);
}

}  // namespace
