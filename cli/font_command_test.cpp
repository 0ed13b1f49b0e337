// `vantorn font` run as a process against the simulated printer, itself a process, on loopback
// TCP. Addresses: 127.0.0.196 - 127.0.0.198 (testing/loopback.h).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sim/printer_sim.h"
#include "testing/child_process.h"
#include "testing/programs.h"
#include "testing/started_printer.h"
#include "testing/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using testing_support::ChildProcess;
using testing_support::kSimBin;
using testing_support::kVantornBin;

constexpr char kKey[] = "00112233445566";

class FontCommand : public ::testing::Test {
 protected:
  // The environment of a machine whose user configured the key, and nothing else.
  std::vector<std::string> Environment(const std::string& key = kKey) const {
    return {"XDG_CONFIG_HOME=" + dir_.path(), "VANTORN_FONT_SCRAMBLE_KEY=" + key};
  }

  // A printer of code 1 whose firmware takes the Korean font.
  sim::PrinterSim& Printer(const std::string& address, std::chrono::milliseconds replyDelay = {}) {
    sim::Options options;
    options.tcpAddress = address;
    options.profile = sim::TokenPrinter("_P508HAN");
    options.profile.replyDelay = replyDelay;
    printer_ = testing_support::StartedPrinter(std::move(options));
    return *printer_;
  }

  testing_support::TempDir dir_;
  std::unique_ptr<sim::PrinterSim> printer_;
};

// The printer of code 18 takes the second Korean image scrambled; the printer, given the same
// key, finds the glyphs of the catalogue in it. The report names the font and the bytes; the
// trace counts the scrambled bytes without holding them, as they would give the key away.
TEST_F(FontCommand, ExitsZeroOnlyWhenTheCompletionMessageWasShown) {
  const std::string events = dir_ / "events.jsonl";
  ChildProcess printer({kSimBin, "--tcp", "127.0.0.196", "--first-reply", "20", "--token",
                        "_YICHANV104", "--scramble-key", kKey, "--events", events});
  ASSERT_EQ(printer.ReadLine(5s), "listening on 127.0.0.196:9100\n");
  const std::string tracePath = dir_ / "trace.txt";
  ChildProcess run({kVantornBin, "--port", "TCP/IP", "--ip", "127.0.0.196", "--yes", "--json",
                    "--trace", tracePath, "font"},
                   Environment());
  ASSERT_EQ(run.Finish(60s), 0) << run.err();
  std::ifstream traceFile(tracePath);
  const std::string trace{std::istreambuf_iterator<char>(traceFile), {}};
  EXPECT_THAT(trace, HasSubstr(" bytes not traced)\n"));
  EXPECT_THAT(trace, HasSubstr("# payload: 606208 bytes, scrambled, not traced; sha256 "));
  // A line a write of the frame, without its bytes: traced, they would take some 2.6 MB.
  EXPECT_LT(trace.size(), 200'000u);
  EXPECT_THAT(run.err(), HasSubstr("FONT: Do you want to download Korean font? [y/N] yes"));
  EXPECT_THAT(run.err(),
              HasSubstr("vantorn: about to download FONT_KOREAN2 (606208 bytes, scrambled) to "
                        "TCP/IP 127.0.0.196 with mode base 117"));
  EXPECT_THAT(run.out(), HasSubstr(R"("caption":"FONT","text":"Font download completed,)"));
  EXPECT_THAT(run.out(), HasSubstr(R"("completed":true)"));
  EXPECT_THAT(run.out(), HasSubstr(R"("port":{"name":"TCP/IP","address":"127.0.0.196"})"));
  EXPECT_THAT(run.out(), HasSubstr(R"("font":{"family":6,"images":["FONT_KOREAN2"],)"
                                   R"("size":606208,"scrambled":true})"));
  EXPECT_THAT(run.out(), HasSubstr(R"("printer":{"token":"_YICHANV104","model_code":18,)"
                                   R"("version":104})"));
  EXPECT_THAT(run.out(), HasSubstr(R"("bytes":{"total":606215,"sent":606215,)"
                                   R"("acknowledged":606215})"));

  printer.Signal(SIGTERM);
  ASSERT_EQ(printer.Finish(10s), 0) << printer.err();
  EXPECT_EQ(printer.out(),
            "frame mode=0x75 length=606208 checksum=ok font=FONT_KOREAN2 scrambled glyphs=match "
            "(0 of 8420 slots differ)\n");
  std::ifstream file(events);
  const std::string log{std::istreambuf_iterator<char>(file), {}};
  EXPECT_THAT(log, HasSubstr(R"("event":"font","family":6,"image":"FONT_KOREAN2",)"
                             R"("scrambled":true,"slots":8420,"differing_slots":0,)"
                             R"("glyphs_match":true})"));
}

// Without --yes and without a terminal the question is answered No; nothing goes to the printer
// but the query, and the report names the font that was offered.
TEST_F(FontCommand, ExitsOneWhenTheOperatorSaysNo) {
  sim::PrinterSim& printer = Printer("127.0.0.197");
  ChildProcess run({kVantornBin, "--port", "TCP/IP", "--ip", "127.0.0.197", "--json", "font"},
                   Environment());
  EXPECT_EQ(run.Finish(30s), 1) << run.err();
  EXPECT_THAT(run.err(), HasSubstr("FONT: Do you want to download Korean font? [y/N] no"));
  EXPECT_THAT(run.out(), HasSubstr(R"("completed":false)"));
  EXPECT_THAT(run.out(), HasSubstr(R"("font":{"family":3,"images":["FONT_KOREAN"],)"
                                   R"("size":606208,"scrambled":false})"));
  EXPECT_EQ(printer.Connections(), 1u);
  EXPECT_TRUE(printer.Frames().empty());
}

// A key read from a file every user may read is used, and the technician is told which file and
// its mode before the question. The printer here is on a serial line: no address is needed.
TEST_F(FontCommand, SaysWhenTheKeyFileIsReadableByEveryone) {
  ASSERT_EQ(mkdir((dir_ / "vantorn").c_str(), 0700), 0);
  const std::string file = dir_ / "vantorn/vantorn.conf";
  std::ofstream(file) << "font_scramble_key = " << kKey << "\n";
  ASSERT_EQ(chmod(file.c_str(), 0644), 0);
  sim::Options options;
  options.profile = sim::TokenPrinter("_YICHANV104");
  printer_ = testing_support::StartedPrinter(std::move(options));
  ChildProcess run({kVantornBin, "--port", "COM3", "font"},
                   {"XDG_CONFIG_HOME=" + dir_.path(),
                    "VANTORN_FONT_SCRAMBLE_KEY=", "VANTORN_COM3=" + printer_->PtyPath(),
                    "CUPS_SERVER=" + dir_ / "no-cupsd.sock"});
  EXPECT_EQ(run.Finish(30s), 1) << run.err();
  EXPECT_THAT(run.err(), HasSubstr("vantorn: the font scramble key is read from " + file +
                                   ", which every user may read (mode 0644): "));
  EXPECT_THAT(run.err(), HasSubstr("FONT: Do you want to download Korean font? [y/N] no"));
}

// Ctrl-C while the printer is being asked which font it takes ends the job before the font.
TEST_F(FontCommand, InterruptBeforeTheFontSendsNothing) {
  sim::PrinterSim& printer = Printer("127.0.0.198", 1500ms);
  ChildProcess run({kVantornBin, "--port", "TCP/IP", "--ip", "127.0.0.198", "--yes", "font"},
                   Environment());
  ASSERT_TRUE(printer.WaitForBytes(1, 10s)) << "the identify command";
  run.Signal(SIGINT);
  EXPECT_EQ(run.Finish(30s), 1);
  EXPECT_THAT(run.err(), HasSubstr("interrupted: stopped before anything was sent to the printer"));
  EXPECT_EQ(printer.Connections(), 1u);
  EXPECT_TRUE(printer.Frames().empty());
}

}  // namespace
