// vantorn.exe, the cross-built Windows command, run under Wine against the simulated printer, as a
// technician's laptop would run it: serial through a COM port that Wine maps to a pseudo-terminal,
// TCP over loopback. scripts/test.sh names the program and a Wine prefix of its own
// (VANTORN_WINDOWS_EXE, WINEPREFIX); without them the tests say so and are skipped.
// The window, vantorn-program.exe, is driven the same way by its own tests
// (VANTORN_WINDOWS_WINDOW_TESTS, on the display DISPLAY names).
// Addresses: 127.0.0.60 - 127.0.0.64, 127.0.0.76 - 127.0.0.77, 127.0.0.86 - 127.0.0.87
// (testing/loopback.h). Ports: COM5 - COM7.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sim/firmware_image.h"
#include "sim/printer_sim.h"
#include "testing/child_process.h"
#include "testing/made_image.h"
#include "testing/started_printer.h"
#include "testing/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using testing_support::ChildProcess;

class WindowsCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* exe = std::getenv("VANTORN_WINDOWS_EXE");
    const char* prefix = std::getenv("WINEPREFIX");
    if (exe == nullptr || prefix == nullptr) {
      GTEST_SKIP() << "VANTORN_WINDOWS_EXE and WINEPREFIX name no Windows build to run";
    }
    exe_ = exe;
    prefix_ = prefix;
    ASSERT_TRUE(std::filesystem::exists(exe_)) << exe_;
  }

  void TearDown() override {
    std::error_code ignored;
    for (const std::string& link : links_) std::filesystem::remove(link, ignored);
  }

  // Maps COMn of the prefix to printer's pseudo-terminal. Each test takes a number of its own:
  // the prefix is shared by the tests running side by side.
  std::string MapCom(int n, sim::PrinterSim& printer) {
    const std::string link = prefix_ + "/dosdevices/com" + std::to_string(n);
    std::error_code ignored;
    std::filesystem::remove(link, ignored);
    std::filesystem::create_symlink(printer.PtyPath(), link);
    links_.push_back(link);
    return "COM" + std::to_string(n);
  }

  std::vector<std::string> Command(std::vector<std::string> args) const {
    args.insert(args.begin(), {"/usr/bin/wine", exe_});
    return args;
  }

  static std::vector<std::string> Environment() { return {"WINEDEBUG=-all"}; }

  std::string Image(const std::string& tag = "_W66J") {
    const std::string path = dir_ / "image.bin";
    EXPECT_TRUE(testing_support::MadeImage(path, tag));
    return path;
  }

  // The name Windows programs know path by: Wine's drive Z: is the root of the Linux files.
  static std::string WindowsPath(const std::string& path) {
    std::string windowsPath = "Z:" + path;
    std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
    return windowsPath;
  }

  static std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static std::unique_ptr<sim::PrinterSim> Printer(const std::string& address,
                                                  const std::string& token = "_W66J") {
    sim::Options options;
    options.tcpAddress = address;
    options.profile = sim::TokenPrinter(token);
    return testing_support::StartedPrinter(std::move(options));
  }

  std::string exe_;
  std::string prefix_;
  std::vector<std::string> links_;
  testing_support::TempDir dir_;
};

TEST_F(WindowsCommand, IdentifiesOverComAndTcp) {
  const auto serial = Printer("");
  const std::string com = MapCom(5, *serial);
  ChildProcess overCom(Command({"--port", com, "identify"}), Environment());
  EXPECT_EQ(overCom.Finish(60s), 0) << overCom.err();
  EXPECT_THAT(overCom.out(), HasSubstr("_W66J"));

  const auto tcp = Printer("127.0.0.60");
  ChildProcess overTcp(Command({"--port", "TCP/IP", "--ip", "127.0.0.60", "--json", "identify"}),
                       Environment());
  EXPECT_EQ(overTcp.Finish(60s), 0) << overTcp.err();
  EXPECT_THAT(overTcp.out(), HasSubstr(R"("token":"_W66J")"));
}

// A USB serial adapter is COM10 or above: COM12 (the prefix's com12 led to the printer) is taken
// by its name in any case. (Wine's own DOS names do not include a port made by a link alone, so
// the list of the ports there is the in-process test's, which defines COM12 itself.)
TEST_F(WindowsCommand, TakesAComPortPastTheNine) {
  const auto serial = Printer("");
  MapCom(12, *serial);
  ChildProcess identify(Command({"--port", "com12", "identify"}), Environment());
  EXPECT_EQ(identify.Finish(60s), 0) << identify.err();
  EXPECT_THAT(identify.out(), HasSubstr("_W66J"));
  ChildProcess ports(Command({"--port", "COM12", "--json", "ports"}), Environment());
  EXPECT_EQ(ports.Finish(60s), 0) << ports.err();
  EXPECT_THAT(ports.out(), HasSubstr(R"("selected":{"name":"COM12","opens":true})"));
}

// The image (the file's first 327,680 bytes, the rest being its tags) reaches the printer byte for
// byte over either link, and the report says so.
TEST_F(WindowsCommand, LoadsFirmwareOverComAndTcp) {
  const std::string image = Image();
  const std::vector<uint8_t> file = FileBytes(image);
  ASSERT_GE(file.size(), 327'680u);
  const std::vector<uint8_t> bytes(file.begin(), file.begin() + 327'680);
  const auto serial = Printer("");
  const std::string com = MapCom(6, *serial);
  const auto tcp = Printer("127.0.0.61");
  const std::vector<std::pair<std::vector<std::string>, sim::PrinterSim*>> runs = {
      {{"--port", com, "--yes", "--json", "firmware", image}, serial.get()},
      {{"--port", "TCP/IP", "--ip", "127.0.0.61", "--yes", "--json", "firmware", image}, tcp.get()},
  };
  for (const auto& [args, printer] : runs) {
    SCOPED_TRACE(args[1]);
    ChildProcess run(Command(args), Environment());
    EXPECT_EQ(run.Finish(180s), 0) << run.err();
    EXPECT_THAT(run.out(), HasSubstr(R"("completed":true)"));
    ASSERT_TRUE(printer->WaitForFrames(1, 10s));
    EXPECT_EQ(printer->Frames().at(0).mode, 0x64);
    EXPECT_TRUE(printer->Frames().at(0).checksumOk);
    EXPECT_EQ(printer->Frames().at(0).payload, bytes);
  }
}

TEST_F(WindowsCommand, RefusesAnotherModelsImageWithNothingSent) {
  const std::string image = Image("_CEW58");
  const auto printer = Printer("127.0.0.62");
  ChildProcess run(Command({"--port", "TCP/IP", "--ip", "127.0.0.62", "--yes", "firmware", image}),
                   Environment());
  EXPECT_EQ(run.Finish(60s), 1);
  EXPECT_THAT(run.err(), HasSubstr("Firmware and Model do not match."));
  EXPECT_TRUE(printer->Frames().empty());
}

// Wine's sockets do not say what the printer acknowledged: the program claims no acknowledgement,
// and only a printer that ends the connection well after the image completes it. One that stops
// reading lets the kernel take the rest of the image and then says nothing more; one that hangs up
// in the last stretch resets the connection.
TEST_F(WindowsCommand, TcpPrinterThatDidNotReadTheWholeImageIsNotDone) {
  const std::string image = Image();
  sim::Faults stops;
  stops.stallAfter = 150'000;
  sim::Faults hangsUp;
  hangsUp.disconnectAfter = 327'687 - 11'696;
  const struct {
    const char* address;
    sim::Faults faults;
    const char* details;
  } cases[] = {
      {"127.0.0.76", stops, "the printer neither closed the connection nor reset it within 20 s"},
      {"127.0.0.77", hangsUp, "the printer reset the connection before taking the whole image"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    sim::Options options;
    options.tcpAddress = c.address;
    options.profile = sim::TokenPrinter("_W66J");
    options.faults = c.faults;
    const auto printer = testing_support::StartedPrinter(std::move(options));
    ChildProcess run(
        Command({"--port", "TCP/IP", "--ip", c.address, "--yes", "--json", "firmware", image}),
        Environment());
    EXPECT_EQ(run.Finish(120s), 1) << run.err();
    EXPECT_THAT(run.out(), HasSubstr(R"("outcome":"failed")"));
    EXPECT_THAT(run.out(), HasSubstr(R"("acknowledged":null)"));
    EXPECT_THAT(run.err(), HasSubstr(c.details));
    EXPECT_TRUE(printer->Frames().empty());
  }
}

// A technician's folders may be named in any script: the file in a folder named in Hangul goes
// out whole, and the trace lands in another under the name it was given, not under a name the
// ANSI code page made of it.
TEST_F(WindowsCommand, FileAndTraceInFoldersNamedInHangul) {
  const std::filesystem::path firmwareFolder = dir_ / "펌웨어";
  const std::filesystem::path traceFolder = dir_ / "추적";
  ASSERT_TRUE(std::filesystem::create_directory(firmwareFolder));
  ASSERT_TRUE(std::filesystem::create_directory(traceFolder));
  const std::string image = firmwareFolder / "image.bin";
  ASSERT_TRUE(testing_support::MadeImage(image));
  const std::vector<uint8_t> file = FileBytes(image);
  const std::string trace = traceFolder / "기록.log";
  const auto printer = Printer("127.0.0.86");
  ChildProcess run(Command({"--port", "TCP/IP", "--ip", "127.0.0.86", "--yes", "--json", "--trace",
                            WindowsPath(trace), "firmware", WindowsPath(image)}),
                   Environment());
  EXPECT_EQ(run.Finish(180s), 0) << run.err();
  EXPECT_THAT(run.out(), HasSubstr(R"("completed":true)"));
  ASSERT_TRUE(printer->WaitForFrames(1, 10s));
  EXPECT_EQ(printer->Frames().at(0).payload,
            std::vector<uint8_t>(file.begin(), file.begin() + 327'680));
  std::vector<std::string> traced;
  for (const auto& entry : std::filesystem::directory_iterator(traceFolder))
    traced.push_back(entry.path().filename().string());
  EXPECT_THAT(traced, ::testing::ElementsAre("기록.log"));
  EXPECT_GT(std::filesystem::file_size(trace), 0u);
}

// The font images go into the folder named, not into one named with another reading of its bytes.
TEST_F(WindowsCommand, FontsExportIntoAFolderNamedInHangul) {
  const std::string folder = dir_ / "글꼴";
  ChildProcess run(Command({"fonts", "--export", WindowsPath(folder)}), Environment());
  EXPECT_EQ(run.Finish(60s), 0) << run.err();
  std::vector<std::string> made;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
    made.push_back(entry.path().filename().string());
  EXPECT_THAT(made, ::testing::ElementsAre("글꼴"));
  EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/FONT_BIG5.bin"));
}

// Ctrl-C reaches a console program under Wine as its control event: the image already going out
// is finished whole. Over the serial line, whose few kilobytes of buffer keep the program sending
// at the printer's pace, so that the signal surely comes in the middle of the transfer.
TEST_F(WindowsCommand, InterruptDuringTheTransferFinishesIt) {
  const std::string image = Image();
  sim::Options options;
  options.baud = 1'000'000;
  options.profile = sim::TokenPrinter("_W66J");
  const auto printer = testing_support::StartedPrinter(std::move(options));
  const std::string com = MapCom(7, *printer);
  ChildProcess run(Command({"--port", com, "--yes", "firmware", image}), Environment());
  ASSERT_TRUE(printer->WaitForBytes(50'000, 60s)) << "the image is under way";
  run.Signal(SIGINT);
  EXPECT_EQ(run.Finish(60s), 0) << run.err();
  EXPECT_THAT(run.err(), HasSubstr("vantorn: interrupted: finishing the transfer"));
  ASSERT_TRUE(printer->WaitForFrames(1, 5s));
  EXPECT_TRUE(printer->Frames().at(0).checksumOk);
  EXPECT_EQ(printer->Frames().at(0).payload.size(), 327'680u);
}

// Ctrl-C while the printer is being asked who it is, before any image byte, ends the job at once,
// also with --yes: the read under way is cut short and nothing is sent.
TEST_F(WindowsCommand, InterruptWhileThePrinterIsAskedSendsNothing) {
  const std::string image = Image();
  sim::Options options;
  options.profile = sim::TokenPrinter("_W66J");
  options.profile.replyDelay = std::chrono::milliseconds(2500);
  const auto printer = testing_support::StartedPrinter(std::move(options));
  const std::string com = MapCom(8, *printer);
  ChildProcess run(Command({"--port", com, "--yes", "--json", "firmware", WindowsPath(image)}),
                   Environment());
  ASSERT_TRUE(printer->WaitForBytes(1, 60s)) << "the identify command";
  run.Signal(SIGINT);
  EXPECT_EQ(run.Finish(60s), 1) << run.err();
  EXPECT_THAT(run.err(), HasSubstr("interrupted: stopped before anything was sent to the printer"));
  EXPECT_THAT(run.out(), HasSubstr(R"("outcome":"stopped")"));
  EXPECT_TRUE(printer->Frames().empty());
}

// The window's test of a download, run against a printer here: the operator's steps from FILE OPEN
// (the system's open-file dialog) to the completion message, or to the refusal.
class WindowsWindow : public WindowsCommand {
 protected:
  void SetUp() override {
    WindowsCommand::SetUp();
    if (IsSkipped()) return;
    const char* tests = std::getenv("VANTORN_WINDOWS_WINDOW_TESTS");
    if (tests == nullptr || std::getenv("DISPLAY") == nullptr) {
      GTEST_SKIP() << "VANTORN_WINDOWS_WINDOW_TESTS and DISPLAY name no window tests to run";
    }
    tests_ = tests;
  }

  // The window's test run against address with the file at path; its output.
  std::string RunWindow(const std::string& address, const std::string& path, bool refused) {
    std::vector<std::string> environment = Environment();
    environment.push_back("VANTORN_TEST_PRINTER=" + address);
    environment.push_back("VANTORN_TEST_FIRMWARE=" + WindowsPath(path));
    if (refused) environment.push_back("VANTORN_TEST_REFUSED=1");
    ChildProcess run(
        {"/usr/bin/wine", tests_, "--gtest_filter=MainWindowWin32.FirmwareFromTheWindowToAPrinter"},
        environment);
    EXPECT_EQ(run.Finish(180s), 0) << run.out() << run.err();
    EXPECT_THAT(run.out(), HasSubstr("[  PASSED  ] 1 test")) << run.out();
    return run.out();
  }

  std::string tests_;
};

TEST_F(WindowsWindow, FirmwareGoesFromTheWindowToTheTcpPrinterByteForByte) {
  const std::string image = Image();
  const std::vector<uint8_t> file = FileBytes(image);
  const auto printer = Printer("127.0.0.63");
  RunWindow("127.0.0.63", image, false);
  ASSERT_TRUE(printer->WaitForFrames(1, 10s));
  const std::vector<sim::DecodedFrame> frames = printer->Frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].mode, 0x64);
  EXPECT_TRUE(frames[0].checksumOk);
  EXPECT_EQ(frames[0].payload, std::vector<uint8_t>(file.begin(), file.begin() + 327'680));
}

// FILE OPEN reads the file the operator chose in a folder named in Hangul, and it goes out.
TEST_F(WindowsWindow, FirmwareInAFolderNamedInHangulGoesFromTheWindow) {
  const std::filesystem::path folder = dir_ / "펌웨어";
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  const std::string image = folder / "image.bin";
  ASSERT_TRUE(testing_support::MadeImage(image));
  const std::vector<uint8_t> file = FileBytes(image);
  const auto printer = Printer("127.0.0.87");
  RunWindow("127.0.0.87", image, false);
  ASSERT_TRUE(printer->WaitForFrames(1, 10s));
  EXPECT_EQ(printer->Frames().at(0).payload,
            std::vector<uint8_t>(file.begin(), file.begin() + 327'680));
}

TEST_F(WindowsWindow, AnotherModelsImageIsRefusedWithNothingSent) {
  const auto printer = Printer("127.0.0.64");
  const std::string out = RunWindow("127.0.0.64", Image("_CEW58"), true);
  EXPECT_THAT(out, HasSubstr("box: FIRMWARE: Firmware and Model do not match."));
  EXPECT_TRUE(printer->Frames().empty());
}

}  // namespace
