// The firmware job through the dialog, with the simulated printer on loopback TCP.
// Addresses: 127.0.0.140 - 127.0.0.149 (testing/loopback.h).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "link/port_link.h"
#include "sim/printer_sim.h"
#include "testing/temp_dir.h"
#include "ui/dialog.h"
#include "ui/model_tag_scan.h"
#include "ui/recording_host.h"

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

// A tagged image: bytes that hold no tag by themselves, with the model tag written at offset 1000.
Bytes TaggedImage(std::string_view tag) {
  Bytes bytes(kTaggedImageSize);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
  std::copy(tag.begin(), tag.end(), bytes.begin() + 1000);
  return bytes;
}

class FirmwareJob : public ::testing::Test {
 protected:
  FirmwareJob() {
    for (std::string_view item : CVANTORNDlg::kPortItems) dlg_.m_cbPort.AddString(item);
    for (std::string_view item : CVANTORNDlg::kBaudItems) dlg_.m_cbBaud.AddString(item);
    for (std::string_view item : CVANTORNDlg::kFlowItems) dlg_.m_cbFlow.AddString(item);
    dlg_.m_cbBaud.SetCurSel(4);
    dlg_.m_cbFlow.SetCurSel(0);
  }
  ~FirmwareJob() override { PortClose(); }

  // FILE OPEN on a file of these bytes, as the operator would choose it.
  void Choose(const Bytes& bytes, const std::string& name = "image.bin") {
    const std::string path = dir_ / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    host_.fileDialogAnswers.push_back(path);
    dlg_.OnFileOpen();
    ASSERT_EQ(dlg_.m_strFilePath, path);
  }

  // A printer answering with token on port 9100 of 127.0.0.last, selected in the window.
  sim::PrinterSim& OnTcp(int last, std::string_view token, sim::Faults faults = {}) {
    sim::Options options;
    options.tcpAddress = "127.0.0." + std::to_string(last);
    options.profile.firstReply = {0x20};
    options.profile.modelReply.assign(token.begin(), token.end());
    options.faults = faults;
    printers_.push_back(std::make_unique<sim::PrinterSim>(std::move(options)));
    std::string error;
    EXPECT_TRUE(printers_.back()->Start(&error)) << error;
    dlg_.m_cbPort.SetCurSel(dlg_.m_cbPort.FindStringExact("TCP/IP"));
    dlg_.m_ipAddr.address = 0x7F000000u | static_cast<uint32_t>(last);
    return *printers_.back();
  }

  // What the job showed, from its first question on.
  std::vector<Shown> Shown_() const { return host_.ShownMessages(); }

  RecordingHost host_;
  CVANTORNDlg dlg_{host_};
  testing_support::TempDir dir_;
  std::vector<std::unique_ptr<sim::PrinterSim>> printers_;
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
    dlg_.OnPrinterFw();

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
    EXPECT_EQ(dlg_.m_nDownloadMode, 4);
  }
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
    dlg_.OnPrinterFw();
    EXPECT_EQ(Shown_(), c.shown) << c.name;
    EXPECT_EQ(printer.Connections(), 0u) << c.name;
    EXPECT_EQ(std::count(host_.calls.begin(), host_.calls.end(), "BeginWaitCursor"),
              std::count(host_.calls.begin(), host_.calls.end(), "EndWaitCursor"))
        << c.name;
  }
  EXPECT_EQ(dlg_.m_nFileModel, 23);  // a refusal leaves the file's code as it was
}

TEST_F(FirmwareJob, MismatchedPrinterGetsNoFrame) {
  Choose(TaggedImage("_W66J"));
  sim::PrinterSim& printer = OnTcp(157, "_M31");
  host_.yesNoAnswers = {MsgAnswer::Yes};
  dlg_.OnPrinterFw();
  EXPECT_EQ(Shown_(),
            (std::vector<Shown>{kQuestion,
                                {"FIRMWARE", "Firmware and Model do not match.", MsgIcon::Stop}}));
  EXPECT_TRUE(printer.Frames().empty());
  EXPECT_EQ(printer.Connections(), 1u);  // the identification's only
}

TEST_F(FirmwareJob, PrinterDroppingMidTransferIsACommunicationError) {
  Choose(TaggedImage("_W66J"));
  sim::Faults faults;
  faults.disconnectAfter = 100'000;
  OnTcp(158, "_W66J", faults);
  host_.yesNoAnswers = {MsgAnswer::Yes};
  dlg_.OnPrinterFw();
  EXPECT_EQ(Shown_(),
            (std::vector<Shown>{
                kQuestion,
                {"DOWNLOAD", "Communication error. Unavailable to download.", MsgIcon::Stop},
                kNotDownloaded}));
}

}  // namespace
