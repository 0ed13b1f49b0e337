// The wireless module job, with the simulated printer on a pseudo-terminal behind a fake USB tree
// (the job goes over USB only), the file chosen with FILE OPEN's reading as the operator would.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/firmware_file.h"
#include "engine/model_tag_scan.h"
#include "jobs/wireless_job.h"
#include "link/port_link.h"
#include "printer/model_rules.h"
#include "printer/printer_commands.h"
#include "sim/firmware_image.h"
#include "sim/printer_sim.h"
#include "testing/fake_usb.h"
#include "testing/file_swapper.h"
#include "testing/job_bench.h"
#include "testing/recording_host.h"
#include "testing/scoped_env.h"
#include "testing/started_printer.h"
#include "testing/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
using Shown = RecordingHost::Shown;
using testing_support::ScopedEnv;

const Shown kAskBluetooth{"Wireless", "Will you download Bluetooth firmware?", MsgIcon::None};
const Shown kAskWifi{"Wireless", "Will you download WiFi firmware?", MsgIcon::None};
const Shown kBluetoothDone{"Wireless",
                           "Bluetooth firmware downloaded.\r\nAfter printer rebooting, it will be "
                           "applied. [Prohibited to power-off]",
                           MsgIcon::Information};
const Shown kWifiDone{
    "Wireless",
    "WiFi firmware downloaded.\r\nAfter printer rebooting, it will be "
    "applied.\r\nIt takes about 1 minute 30 seconds.\r\n[Prohibited to power-off]",
    MsgIcon::Information};
const Shown kMismatch{"Wireless", "It is not supported by the current firmware version.",
                      MsgIcon::Stop};
const Shown kNoFile{"Wireless", "There is no firmware file.", MsgIcon::Stop};

// A WiFi module on a printer of code 1 whose firmware is new enough, and a Bluetooth module on a
// printer of code 12.
constexpr std::string_view kWifiToken = "_P508V504";
constexpr std::string_view kBluetoothToken = "_BX770RM";

Bytes Text(std::string_view text) {
  return {text.begin(), text.end()};
}

template <typename... Commands>
Bytes Wire(const Commands&... commands) {
  Bytes out;
  (out.insert(out.end(), commands.begin(), commands.end()), ...);
  return out;
}

sim::PrinterProfile PrinterOf(std::string_view token) {
  sim::PrinterProfile profile = sim::TokenPrinter(token);
  profile.bluetoothReply = Text("\"on\"");
  profile.wifiReply = Text("WIFI_INC");
  return profile;
}

// Firmware of a module: varied bytes, longer than a few blocks and not a whole number of them.
Bytes ModuleFirmware() {
  Bytes bytes(20'000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
  return bytes;
}

class WirelessJob : public ::testing::Test {
 protected:
  WirelessJob() { bench_.port.port = "USB"; }

  // FILE OPEN on a file of these bytes under the filter entry (a module's, or 0 for printer
  // firmware), as the operator would choose it.
  std::string Choose(const Bytes& bytes, const std::string& name, int entry) {
    std::string path = dir_ / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(bench_.ChooseFile(path, ModuleModelOfFilterEntry(entry)));
    return path;
  }

  // The job on the chosen port and file.
  WirelessOutcome DownloadWirelessFirmware() {
    JobWindow window = bench_.Window();
    return RunWirelessJob({bench_.port, ChosenFileOf(bench_.file)}, bench_.Link(), window,
                          bench_.Queues());
  }

  // A printer with this profile behind the USB port, in a fake device tree of its own.
  sim::PrinterSim& OnUsb(sim::PrinterProfile profile) {
    sim::Options options;
    options.profile = std::move(profile);
    printers_.push_back(testing_support::StartedPrinter(std::move(options)));
    const std::string root = dir_ / ("usb" + std::to_string(printers_.size()));
    const UsbRoots roots = testing_support::AddFakeUsbPrinter(
        root, {"lp0", "f00d", "0001", "MFG:Test;", printers_.back()->PtyPath()});
    usbNode_ = roots.dev + "/usb/lp0";
    env_.clear();
    env_.push_back(std::make_unique<ScopedEnv>("VANTORN_SYSFS_ROOT", roots.sysfs.c_str()));
    env_.push_back(std::make_unique<ScopedEnv>("VANTORN_DEV_ROOT", roots.dev.c_str()));
    return *printers_.back();
  }

  void Reset() {
    host_.messages.clear();
    host_.calls.clear();
    host_.onMessage = {};
  }

  size_t Count(const std::string& call) const {
    return static_cast<size_t>(std::count(host_.calls.begin(), host_.calls.end(), call));
  }

  testing_support::JobBench bench_;
  RecordingHost& host_ = bench_.host;
  testing_support::TempDir dir_;
  std::string usbNode_;  // the device node of the last printer, for a test to unplug it

 private:
  std::vector<std::unique_ptr<sim::PrinterSim>> printers_;
  std::vector<std::unique_ptr<ScopedEnv>> env_;
};

TEST_F(WirelessJob, ModuleFirmwareGoesOutWholeInOneFrameOrNotAtAll) {
  const Bytes file = ModuleFirmware();
  const Bytes wifiProbe = Wire(printer_wire::kWifiProbeOn, printer_wire::kWifiProbeOff);
  const Bytes bluetoothProbe = Wire(printer_wire::kBluetoothStateProbe);
  const struct {
    std::string name;
    std::string_view token;
    int entry;
    MsgAnswer answer;
    int printerModel;
    bool frame;
    std::vector<Shown> shown;
    Bytes probe;  // the probe's bytes after the identification's
  } cases[] = {
      {"Bluetooth",
       kBluetoothToken,
       kBluetoothModuleFilterEntry,
       MsgAnswer::Yes,
       kBluetoothModule,
       true,
       {kAskBluetooth, kBluetoothDone},
       bluetoothProbe},
      {"WiFi",
       kWifiToken,
       kWifiModuleFilterEntry,
       MsgAnswer::Yes,
       kWifiModule,
       true,
       {kAskWifi, kWifiDone},
       wifiProbe},
      // The identification finds the WiFi module without looking at the file.
      {"Bluetooth file, WiFi module",
       kWifiToken,
       kBluetoothModuleFilterEntry,
       MsgAnswer::Yes,
       kWifiModule,
       false,
       {kMismatch},
       wifiProbe},
      {"operator says No",
       kWifiToken,
       kWifiModuleFilterEntry,
       MsgAnswer::No,
       kWifiModule,
       false,
       {kAskWifi},
       wifiProbe},
      // Refused by the identification's rules, before any probe.
      {"recovery mode",
       "_P508V504_JOSKEWV",
       kWifiModuleFilterEntry,
       MsgAnswer::Yes,
       1,
       false,
       {{"Wireless", "Not supported in recovery mode", MsgIcon::Exclamation}},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Choose(file, "module.BIN", c.entry);
    sim::PrinterSim& printer = OnUsb(PrinterOf(c.token));
    Reset();
    host_.yesNoAnswers = {c.answer};
    const WirelessOutcome outcome = DownloadWirelessFirmware();

    EXPECT_EQ(host_.ShownMessages(), c.shown);
    const Bytes expected = Wire(printer_wire::kIdentify, printer_wire::kModelQuery, c.probe);
    if (c.frame) {
      ASSERT_TRUE(printer.WaitForFrames(1, 5s));
      const sim::DecodedFrame frame = printer.Frames().at(0);
      EXPECT_EQ(frame.mode, 0x28);
      EXPECT_TRUE(frame.checksumOk);
      EXPECT_EQ(frame.payload, file);
      EXPECT_EQ(printer.Received().size(), expected.size() + file.size() + 7);
    } else {
      ASSERT_TRUE(printer.WaitForBytes(expected.size(), 5s));
      EXPECT_EQ(printer.Received(), expected);
      EXPECT_TRUE(printer.Frames().empty());
    }
    EXPECT_EQ(outcome.printer.model, c.printerModel);
    EXPECT_EQ(Count("BeginWaitCursor"), 1u);
    EXPECT_EQ(Count("EndWaitCursor"), 1u);
  }
}

// A refusal's details name the modules in words, never by the tool's codes for them.
TEST_F(WirelessJob, RefusalDetailsNameTheModules) {
  const struct {
    std::string_view token;
    int entry;
    std::string details;
  } cases[] = {
      {kWifiToken, kBluetoothModuleFilterEntry,
       "file module.BIN is Bluetooth module firmware; the printer (model token \"_P508V504\") "
       "has a WiFi module"},
      {"_W66J", kWifiModuleFilterEntry,
       "file module.BIN is WiFi module firmware; the printer (model token \"_W66J\") has no "
       "wireless module the tool can load (Bluetooth or WiFi)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.token);
    Choose(ModuleFirmware(), "module.BIN", c.entry);
    OnUsb(PrinterOf(c.token));
    Reset();
    DownloadWirelessFirmware();
    ASSERT_EQ(host_.messages.size(), 1u);
    EXPECT_EQ(host_.messages[0].details, c.details);
  }
}

// Other bytes renamed over the file once FILE OPEN has read it, or the file removed: what goes
// out is what was chosen.
TEST_F(WirelessJob, TheFileSentIsTheOneChosenThoughItIsReplacedOrRemovedMeanwhile) {
  const Bytes chosen = ModuleFirmware();
  Bytes other = chosen;
  std::reverse(other.begin(), other.end());
  for (const bool removed : {false, true}) {
    SCOPED_TRACE(removed ? "removed" : "replaced");
    {
      testing_support::FileSwapper swapper(dir_ / "module.bin", other);
      const std::string path = Choose(chosen, "module.bin", kWifiModuleFilterEntry);
      ASSERT_TRUE(swapper.WaitForSwap(5s));
      if (removed) std::filesystem::remove(path);
    }
    sim::PrinterSim& printer = OnUsb(PrinterOf(kWifiToken));
    Reset();
    host_.yesNoAnswers = {MsgAnswer::Yes};
    DownloadWirelessFirmware();

    EXPECT_EQ(host_.ShownMessages(), (std::vector<Shown>{kAskWifi, kWifiDone}));
    ASSERT_TRUE(printer.WaitForFrames(1, 5s));
    EXPECT_EQ(printer.Frames().at(0).payload, chosen);
  }
}

TEST_F(WirelessJob, MessagesAreTheKoreanOnesOnAKoreanSystem) {
  bench_.korean = true;
  Choose(ModuleFirmware(), "bt.bin", kBluetoothModuleFilterEntry);
  sim::PrinterSim& printer = OnUsb(PrinterOf(kBluetoothToken));
  Reset();
  host_.yesNoAnswers = {MsgAnswer::Yes};
  DownloadWirelessFirmware();
  EXPECT_EQ(
      host_.ShownMessages(),
      (std::vector<Shown>{
          {"Wireless", "BlueTooth 펌웨어 다운로드 하시겠습니까?", MsgIcon::None},
          {"Wireless",
           "BlueTooth 펌웨어 다운로드 완료,\r\n프린터 재부팅 후 적용 됨.[전원 OFF 하지 마세요]",
           MsgIcon::Information}}));
  EXPECT_TRUE(printer.WaitForFrames(1, 5s));

  Choose(ModuleFirmware(), "wifi.bin", kWifiModuleFilterEntry);
  OnUsb(PrinterOf(kWifiToken));
  Reset();
  host_.yesNoAnswers = {MsgAnswer::Yes};
  DownloadWirelessFirmware();
  EXPECT_EQ(host_.ShownMessages().back(),
            (Shown{"Wireless",
                   "WiFi 펌웨어 다운로드 완료,\r\n프린터 재부팅 후 적용 됨.\r\n약 1분 30초 소요 "
                   "됨.\r\n[전원 OFF 하지 마세요]",
                   MsgIcon::Information}));

  Choose(ModuleFirmware(), "bt.bin", kBluetoothModuleFilterEntry);
  OnUsb(PrinterOf(kWifiToken));
  Reset();
  DownloadWirelessFirmware();
  EXPECT_EQ(host_.ShownMessages(),
            (std::vector<Shown>{
                {"Wireless", "현재 펌웨어 버전에서는 지원하지 않습니다.", MsgIcon::Stop}}));
}

// Each of these ends before the printer hears anything, with the wait cursor ended.
TEST_F(WirelessJob, RefusalsBeforeAnyTrafficLeaveThePrinterAlone) {
  const Bytes file = ModuleFirmware();
  std::optional<ScopedEnv> com1;
  const struct {
    std::string name;
    std::function<void()> prepare;
    std::vector<Shown> shown;
    std::string details;       // why the file is refused, where the job names it
    bool application = false;  // the one message is the application's own box
  } cases[] = {
      {"nothing chosen", [] {}, {kNoFile}, ""},
      {"name not ending in bin",
       [&] { Choose(file, "module.fmw", kWifiModuleFilterEntry); },
       {kNoFile},
       "the name \"module.fmw\" does not end in .bin, as a module's firmware file's must"},
      // FILE OPEN read it as printer firmware and took nothing.
      {"module chosen as printer firmware",
       [&] { Choose(file, "module.bin", 0); },
       {kNoFile},
       "it is 20,000 bytes, not the 524,288 of a tagged image, and carries no marker \"Qox\""},
      {"printer firmware",
       [&] { Choose(sim::ImageBytes(kTaggedImageSize, "_W66J"), "printer.bin", 0); },
       {{"Wireless", "Wireless is not firmware", MsgIcon::Stop}},
       "file printer.bin was chosen as printer firmware (model code 2), not as Bluetooth or WiFi "
       "module firmware"},
      {"COM1 selected",
       [&] {
         Choose(file, "module.bin", kWifiModuleFilterEntry);
         bench_.port.port = "COM1";
       },
       {{"Wireless", "BlueTooth/WiFi firmware downloading should be via USB only.",
         MsgIcon::Exclamation}},
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bench_.port.port = "USB";
    sim::PrinterSim& printer = OnUsb(PrinterOf(kWifiToken));
    // COM1 leads to a printer as well, which must not hear from the job either.
    auto serial = testing_support::StartedPrinter({});
    com1.emplace("VANTORN_COM1", serial->PtyPath().c_str());
    c.prepare();
    Reset();
    DownloadWirelessFirmware();
    EXPECT_EQ(host_.ShownMessages(), c.shown);
    EXPECT_EQ(host_.messages.at(0).application, c.application);
    EXPECT_EQ(host_.messages.at(0).details, c.details);
    EXPECT_EQ(Count("BeginWaitCursor"), Count("EndWaitCursor"));
    EXPECT_TRUE(printer.Received().empty());
    EXPECT_TRUE(serial->Received().empty());
    com1.reset();
  }
}

// The printer unplugged while the operator answers: the transfer's port message, then the job's.
TEST_F(WirelessJob, PortThatDoesNotOpenForTheTransferIsACommunicationError) {
  Choose(ModuleFirmware(), "module.bin", kWifiModuleFilterEntry);
  sim::PrinterSim& printer = OnUsb(PrinterOf(kWifiToken));
  Reset();
  host_.onMessage = [this](const std::string&) { std::filesystem::remove(usbNode_); };
  host_.yesNoAnswers = {MsgAnswer::Yes};
  DownloadWirelessFirmware();
  EXPECT_EQ(host_.ShownMessages(),
            (std::vector<Shown>{
                kAskWifi,
                {"Port Error", "Communication port is unable to connect.", MsgIcon::Exclamation},
                {"Wireless", "Communication error. Unavailable to download.", MsgIcon::Stop}}));
  EXPECT_TRUE(printer.Frames().empty());
}

}  // namespace
