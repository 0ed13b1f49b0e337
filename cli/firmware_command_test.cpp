// `vantorn firmware` run as a process against the simulated printer on loopback TCP.
// Addresses: 127.0.0.4, 127.0.0.143 - 127.0.0.149 and 127.0.0.200 - 127.0.0.209
// (testing/loopback.h).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model_tag_scan.h"
#include "sim/firmware_image.h"
#include "sim/printer_sim.h"
#include "testing/child_process.h"
#include "testing/file_swapper.h"
#include "testing/made_image.h"
#include "testing/programs.h"
#include "testing/started_printer.h"
#include "testing/temp_dir.h"
#include "util/sha256.h"

namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using testing_support::ChildProcess;
using testing_support::kVantornBin;

class FirmwareCommand : public ::testing::Test {
 protected:
  // An image of code 2, made by our own image tool as a technician trying the tool would.
  std::string Image() {
    std::string path = dir_ / "image.bin";
    EXPECT_TRUE(testing_support::MadeImage(path));
    return path;
  }

  sim::PrinterSim& Printer(const std::string& address, std::string_view token,
                           std::chrono::milliseconds replyDelay = {}) {
    sim::Options options;
    options.tcpAddress = address;
    options.profile = sim::TokenPrinter(token);
    options.profile.replyDelay = replyDelay;
    printer_ = testing_support::StartedPrinter(std::move(options));
    return *printer_;
  }

  testing_support::TempDir dir_;
  std::unique_ptr<sim::PrinterSim> printer_;
};

TEST_F(FirmwareCommand, ExitsZeroOnlyWhenTheCompletionMessageWasShown) {
  const std::string image = Image();
  sim::PrinterSim& printer = Printer("127.0.0.143", "_W66J");
  ChildProcess run({kVantornBin, "--port", "TCP/IP", "--ip", "127.0.0.143", "--yes", "--json",
                    "firmware", image});
  ASSERT_EQ(run.Finish(30s), 0) << run.err();
  EXPECT_THAT(run.out(), HasSubstr(R"("caption":"Firmware","text":"Firmware download completed,)"));
  EXPECT_THAT(run.out(), HasSubstr(R"("completed":true)"));
  ASSERT_TRUE(printer.WaitForFrames(1, 5s));
  EXPECT_EQ(printer.Frames().at(0).mode, 0x64);
  EXPECT_TRUE(printer.Frames().at(0).checksumOk);
  EXPECT_EQ(printer.Frames().at(0).payload.size(), 327'680u);

  // Without --yes and without a terminal the question, asked once the printer has said it takes
  // the file, is answered No: nothing is sent.
  sim::PrinterSim& other = Printer("127.0.0.144", "_W66J");
  ChildProcess no({kVantornBin, "--port", "TCP/IP", "--ip", "127.0.0.144", "firmware", image});
  EXPECT_EQ(no.Finish(30s), 1);
  EXPECT_THAT(no.err(), HasSubstr("Do you want to download firmware?"));
  EXPECT_EQ(other.Connections(), 1u) << "the identification alone";
  EXPECT_TRUE(other.Frames().empty());

  // A printer that refuses the file is never the subject of a question.
  sim::PrinterSim& mismatched = Printer("127.0.0.145", "_M31");
  for (const bool yes : {false, true}) {
    std::vector<std::string> command{kVantornBin, "--port", "TCP/IP", "--ip", "127.0.0.145"};
    if (yes) command.emplace_back("--yes");
    command.insert(command.end(), {"firmware", image});
    ChildProcess asked(command);
    EXPECT_EQ(asked.Finish(30s), 1);
    EXPECT_THAT(asked.err(), HasSubstr("Firmware and Model do not match."));
    EXPECT_THAT(asked.err(), ::testing::Not(HasSubstr("Do you want to download firmware?")));
    EXPECT_THAT(asked.err(), HasSubstr("vantorn: file image.bin carries the model tag _W66J (model "
                                       "code 2); the printer's model token is \"_M31\""));
  }
  EXPECT_TRUE(mismatched.Frames().empty());
}

// A printer that acknowledges the whole image into its buffer and then hangs up with part of it
// unread resets the connection: every report of the command says failure, the progress lines too,
// whose last line must not leave a count of every byte standing as the end.
TEST_F(FirmwareCommand, APrinterHangingUpInTheLastStretchFailsEveryReport) {
  const std::string image = Image();
  sim::Options options;
  options.tcpAddress = "127.0.0.203";
  options.profile = sim::TokenPrinter("_W66J");
  options.faults.disconnectAfter = 327'687 - 11'696;
  printer_ = testing_support::StartedPrinter(std::move(options));
  ChildProcess run({kVantornBin, "--port", "TCP/IP", "--ip", "127.0.0.203", "--yes", "--json",
                    "--progress", "json", "firmware", image});
  EXPECT_EQ(run.Finish(30s), 1) << run.err();
  EXPECT_THAT(run.out(), HasSubstr(R"("outcome":"failed")"));
  EXPECT_THAT(run.out(), HasSubstr(R"("completed":false)"));
  EXPECT_THAT(run.out(), ::testing::Not(HasSubstr("Firmware download completed")));
  EXPECT_THAT(run.out(), HasSubstr("the printer reset the connection before taking the whole "
                                   "image; it acknowledged "));
  std::string lastStep;
  std::istringstream lines(run.err());
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("{\"target\"")) lastStep = line;
  }
  EXPECT_THAT(lastStep, ::testing::StartsWith(R"({"target":"127.0.0.203","stage":"failed",)"));
  EXPECT_TRUE(printer_->Frames().empty());
}

// Another model's image renamed over the file as soon as the command has read it: the printer gets
// the image that was checked, and the report names that one.
TEST_F(FirmwareCommand, SendsAndReportsTheImageItCheckedThoughTheFileIsReplaced) {
  const std::string image = Image();
  std::ifstream in(image, std::ios::binary);
  const std::vector<uint8_t> checked{std::istreambuf_iterator<char>(in), {}};
  in.close();
  sim::PrinterSim& printer = Printer("127.0.0.4", "_W66J");
  testing_support::FileSwapper swapper(image, sim::ImageBytes(kTaggedImageSize, "_CEW58"));
  ChildProcess run({kVantornBin, "--port", "TCP/IP", "--ip", "127.0.0.4", "--yes", "--json",
                    "--trace", dir_ / "trace.txt", "firmware", image});
  ASSERT_EQ(run.Finish(30s), 0) << run.err();
  EXPECT_TRUE(swapper.WaitForSwap(5s));
  ASSERT_TRUE(printer.WaitForFrames(1, 5s));
  EXPECT_EQ(printer.Frames().at(0).payload,
            std::vector<uint8_t>(checked.begin(), checked.begin() + 327'680));
  EXPECT_THAT(run.out(),
              HasSubstr(R"("sha256":")" + Sha256Hex(checked) + R"(","model_tag":"_W66J")"));
}

// A dry run goes as far as the verdict, says what it would send and sends nothing; its report
// names the file, the printer and the bytes, and it fails where the real run would be refused.
TEST_F(FirmwareCommand, DryRunJudgesWithoutSending) {
  const std::string image = Image();
  sim::PrinterSim& printer = Printer("127.0.0.147", "_W66J_HANV520");
  ChildProcess run({kVantornBin, "--port", "tcp/ip", "--ip", "127.0.0.147", "--json", "firmware",
                    "--dry-run", image});
  ASSERT_EQ(run.Finish(30s), 0) << run.err();
  EXPECT_THAT(run.err(), HasSubstr("vantorn: will ask the printer on TCP/IP 127.0.0.147 whether "
                                   "it takes " +
                                   image +
                                   " (model tag _W66J, 327680 bytes of image); a dry run sends "
                                   "nothing"));
  EXPECT_THAT(run.err(), HasSubstr("vantorn: would download 327687 bytes with mode base 100"));
  EXPECT_THAT(run.err(), ::testing::Not(HasSubstr("Do you want")));
  EXPECT_THAT(run.out(), HasSubstr(R"("dry_run":true)"));
  EXPECT_THAT(run.out(), HasSubstr(R"("sha256":")"));
  EXPECT_THAT(run.out(), HasSubstr(R"("model_tag":"_W66J")"));
  EXPECT_THAT(run.out(), HasSubstr(R"("token":"_W66J_HANV520","model_code":2,"version":520)"));
  EXPECT_TRUE(printer.Frames().empty());

  sim::PrinterSim& other = Printer("127.0.0.148", "_M31");
  ChildProcess refused(
      {kVantornBin, "--port", "TCP/IP", "--ip", "127.0.0.148", "firmware", "--dry-run", image});
  EXPECT_EQ(refused.Finish(30s), 1);
  EXPECT_THAT(refused.err(), HasSubstr("Firmware and Model do not match."));
  EXPECT_TRUE(other.Frames().empty());
}

// A file FILE OPEN rejects is no firmware file to the job, as the system says; the line after its
// message says why, in the language of the messages, before any port is opened.
TEST_F(FirmwareCommand, ARejectedFileIsNoFirmwareFileAndTheDetailsSayWhy) {
  const std::string file = dir_ / "short.bin";
  std::ofstream(file) << std::string(1264, ' ');
  const struct {
    std::string lang;
    std::string lines;
  } cases[] = {
      {"en",
       "File Error: There is no firmware file.\nvantorn: it is 1,264 bytes, not the 524,288 of a "
       "tagged image, and carries no marker \"Qox\"\n"},
      {"ko",
       "File Error: 펌웨어 파일 없음.\nvantorn: 파일 크기가 1,264바이트로 모델 태그 이미지의 "
       "크기(524,288바이트)가 아니며, 마커 \"Qox\"도 없습니다.\n"},
  };
  for (const auto& c : cases) {
    ChildProcess run({kVantornBin, "--lang", c.lang, "firmware", file});
    EXPECT_EQ(run.Finish(15s), 1) << run.err();
    EXPECT_THAT(run.err(), HasSubstr(c.lines)) << c.lang;
  }
}

// A reply that is no model token is no model to any command: identify refuses it and the dry
// run refuses the file, where it once took the token for model code 2 and said it would download.
// A file name holding terminal controls (one a shared folder may hold) is shown escaped, by the
// job and by the list of a run on several printers.
TEST_F(FirmwareCommand, GarbledTokenNamesNoModelAndNoTextReachesTheTerminalRaw) {
  const std::string image = dir_ / "w\x1b]2;x\x07\x1b[2J.bin";
  ASSERT_TRUE(testing_support::MadeImage(image));
  const std::string shown = dir_ / "w\\x1b]2;x\\x07\\x1b[2J.bin";
  sim::PrinterSim& printer = Printer("127.0.0.149", std::string_view("_W66J_HANV520\x1b]0;P"));

  ChildProcess identify({kVantornBin, "--ip", "127.0.0.149", "identify"});
  EXPECT_EQ(identify.Finish(30s), 1);
  EXPECT_THAT(identify.err(), HasSubstr("is not a model token"));

  ChildProcess dryRun({kVantornBin, "--ip", "127.0.0.149", "--dry-run", "firmware", image});
  EXPECT_EQ(dryRun.Finish(30s), 1);
  EXPECT_THAT(dryRun.err(), HasSubstr("whether it takes " + shown + " (model tag _W66J"));
  EXPECT_THAT(dryRun.err(), HasSubstr("Firmware and Model do not match."));
  EXPECT_THAT(dryRun.err(), ::testing::Not(HasSubstr("would download")));
  EXPECT_THAT(dryRun.out() + dryRun.err(), ::testing::Not(HasSubstr("\x1b")));
  EXPECT_TRUE(printer.Frames().empty());

  const std::string targets = dir_ / "targets";
  std::ofstream(targets) << "COM9\n";
  ChildProcess fleet(
      {kVantornBin, "--ip", "127.0.0.149", "--targets", targets, "--dry-run", "firmware", image},
      {"VANTORN_COM9=" + (dir_ / "no-such-tty")});
  EXPECT_NE(fleet.Finish(60s), 0);
  EXPECT_THAT(fleet.err(), HasSubstr("vantorn: firmware " + shown + " on 2 printers:"));
  EXPECT_THAT(fleet.out() + fleet.err(), ::testing::Not(HasSubstr("\x1b")));
}

// Ctrl-C while the printer is being asked who it is ends the job there, the read under way cut
// short: nothing is sent, no fault of the printer's is shown, and the command says why it stopped.
TEST_F(FirmwareCommand, InterruptBeforeTheImageSendsNothing) {
  const std::string image = Image();
  sim::PrinterSim& printer = Printer("127.0.0.146", "_W66J", 1500ms);
  ChildProcess run({kVantornBin, "--port", "TCP/IP", "--ip", "127.0.0.146", "--yes", "--json",
                    "firmware", image});
  ASSERT_TRUE(printer.WaitForBytes(1, 10s)) << "the identify command";
  run.Signal(SIGINT);
  EXPECT_EQ(run.Finish(30s), 1);
  EXPECT_THAT(run.err(), HasSubstr("interrupted: stopped before anything was sent to the printer"));
  EXPECT_THAT(run.out(), HasSubstr(R"("outcome":"stopped")"));
  EXPECT_THAT(run.out(), HasSubstr(R"("messages":[])"));
  EXPECT_EQ(printer.Connections(), 1u);
  EXPECT_TRUE(printer.Frames().empty());
}

// Ctrl-C once the image is going out: the image is finished whole, and the command says why it
// goes on. The printer takes bytes at a serial line's pace, so the transfer is still under way when
// the signal comes.
TEST_F(FirmwareCommand, InterruptDuringTheTransferFinishesItAndSaysSo) {
  const std::string image = Image();
  sim::Options options;
  options.tcpAddress = "127.0.0.200";
  options.baud = 1'000'000;
  options.profile = sim::TokenPrinter("_W66J");
  printer_ = testing_support::StartedPrinter(std::move(options));
  ChildProcess run(
      {kVantornBin, "--port", "TCP/IP", "--ip", "127.0.0.200", "--yes", "firmware", image});
  ASSERT_TRUE(printer_->WaitForBytes(50'000, 20s)) << "the image is under way";
  run.Signal(SIGINT);
  EXPECT_EQ(run.Finish(60s), 0) << run.err();
  EXPECT_THAT(run.err(), HasSubstr("vantorn: interrupted: finishing the transfer"));
  EXPECT_THAT(run.err(), HasSubstr("Firmware download completed,"));
  ASSERT_TRUE(printer_->WaitForFrames(1, 5s));
  EXPECT_TRUE(printer_->Frames().at(0).checksumOk);
  EXPECT_EQ(printer_->Frames().at(0).payload.size(), 327'680u);
}

}  // namespace
