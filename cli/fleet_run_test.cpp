// Runs of several printers: `vantorn` as a process against simulated printers, each on a loopback
// address of its own or a pseudo-terminal.
// Addresses: 127.0.0.224 - 127.0.0.239, 127.0.0.6, 127.0.0.22 - 127.0.0.23 (testing/loopback.h).
#include "cli/fleet_run.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli/json.h"
#include "sim/printer_sim.h"
#include "testing/child_process.h"
#include "testing/made_image.h"
#include "testing/private_cupsd.h"
#include "testing/programs.h"
#include "testing/started_printer.h"
#include "testing/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using testing_support::ChildProcess;
using testing_support::kVantornBin;

struct Row {
  std::string result;
  std::string message;
  std::string details;  // "" when the row has none
};

// The --json report's rows, by target.
std::map<std::string, Row> Rows(const std::string& out) {
  std::map<std::string, Row> rows;
  const std::optional<JsonValue> report = JsonValue::Parse(out);
  EXPECT_TRUE(report) << out;
  if (!report || report->Find("targets") == nullptr) return rows;
  for (const JsonValue& target : *report->Find("targets")->AsArray()) {
    const JsonValue* details = target.Find("details");
    rows[*target.Find("target")->AsString()] = {
        *target.Find("result")->AsString(), *target.Find("message")->AsString(),
        details != nullptr && details->AsString() ? *details->AsString() : ""};
  }
  return rows;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class FleetRun : public ::testing::Test {
 protected:
  // An image of code 2, made by our own image tool.
  std::string Image() {
    std::string path = dir_ / "image.bin";
    EXPECT_TRUE(testing_support::MadeImage(path));
    return path;
  }

  sim::PrinterSim& Printer(const std::string& address, std::string_view token,
                           sim::Faults faults = {}, int baud = 0, uint16_t port = 9100,
                           std::optional<sim::Reboot> reboot = std::nullopt) {
    sim::Options options;
    options.tcpAddress = address;
    options.tcpPort = port;
    options.baud = baud;
    options.profile = sim::TokenPrinter(token);
    options.faults = faults;
    options.reboot = std::move(reboot);
    const std::string name = port == 9100 ? address : address + ":" + std::to_string(port);
    printers_[name] = testing_support::StartedPrinter(std::move(options));
    return *printers_[name];
  }

  testing_support::TempDir dir_;
  std::map<std::string, std::unique_ptr<sim::PrinterSim>> printers_;
};

// Good printers are updated, one of another model is refused without a frame, and a silent one,
// one that refuses the connection and one that hangs up mid-transfer fail with their messages;
// the exit status says not all completed.
TEST_F(FleetRun, FirmwareRunReportsEachPrinter) {
  const std::string image = Image();
  struct Case {
    std::string address;
    std::string token;
    sim::Faults faults;
    std::string result;
    size_t frames;
  };
  sim::Faults silent;
  silent.silent = true;
  sim::Faults refuse;
  refuse.refuse = true;
  // It hangs up in the image's last stretch, every byte already acknowledged into its buffer.
  sim::Faults hangUp;
  hangUp.disconnectAfter = 327'687 - 11'696;
  const std::vector<Case> cases{
      {"127.0.0.224", "_W66J", {}, "done", 1},
      {"127.0.0.225", "_W66J", {}, "done", 1},
      {"127.0.0.226", "_W66J_HANV520", {}, "done", 1},
      {"127.0.0.227", "_M31", {}, "refused", 0},
      {"127.0.0.228", "_W66J", silent, "failed", 0},
      {"127.0.0.229", "_W66J", refuse, "failed", 0},
      {"127.0.0.230", "_W66J", hangUp, "failed", 0},
  };
  std::vector<std::string> argv{kVantornBin, "--yes", "--json", "--parallel", "3"};
  for (const Case& c : cases) {
    Printer(c.address, c.token, c.faults);
    argv.insert(argv.end(), {"--ip", c.address});
  }
  argv.insert(argv.end(), {"firmware", image});
  ChildProcess run(argv);
  ASSERT_EQ(run.Finish(120s), 1) << run.err();
  const std::map<std::string, Row> rows = Rows(run.out());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    ASSERT_EQ(rows.count(c.address), 1u);
    EXPECT_EQ(rows.at(c.address).result, c.result) << rows.at(c.address).message;
    EXPECT_FALSE(rows.at(c.address).message.empty());
    sim::PrinterSim& printer = *printers_.at(c.address);
    if (c.frames > 0) {
      ASSERT_TRUE(printer.WaitForFrames(c.frames, 5s));
    }
    EXPECT_EQ(printer.Frames().size(), c.frames);
  }
  EXPECT_EQ(rows.at("127.0.0.227").message, "Firmware and Model do not match.");
  EXPECT_EQ(rows.at("127.0.0.228").details,
            "the printer took the connection but gave no answer within 3 s");
  EXPECT_THAT(run.err(), HasSubstr("vantorn: 127.0.0.224: sending"));
  EXPECT_THAT(run.err(), HasSubstr("127.0.0.227: FIRMWARE: Firmware and Model do not match."));
}

// A serial printer from a --targets file (with comments) beside a TCP one: the print queue on the
// serial port is moved aside by its child and comes back; the summary names both.
TEST_F(FleetRun, TargetsFileWithASerialPortGivesItsQueueBack) {
  testing_support::PrivateCupsd cupsd;
  ASSERT_TRUE(cupsd.started()) << cupsd.Log();
  const std::string image = Image();
  Printer("127.0.0.231", "_W66J");
  sim::Options serial;
  serial.profile = sim::TokenPrinter("_W66J");
  const std::unique_ptr<sim::PrinterSim> com4 = testing_support::StartedPrinter(serial);
  const std::string uri = "serial:" + com4->PtyPath() + "?baud=115200";
  ASSERT_TRUE(cupsd.AddQueue("receipts", uri)) << cupsd.Log();
  const std::string targets = dir_ / "targets";
  std::ofstream(targets) << "# the shop's printers\n\ncom4   # the till\n127.0.0.231\n";

  ChildProcess run({kVantornBin, "--yes", "--targets", targets, "firmware", image},
                   {"VANTORN_COM4=" + com4->PtyPath()});
  ASSERT_EQ(run.Finish(120s), 0) << run.err();
  EXPECT_THAT(run.out(), ::testing::ContainsRegex("\nCOM4 +COM4 +done +Firmware download"));
  EXPECT_THAT(run.out(), ::testing::ContainsRegex("\n127.0.0.231 +TCP/IP +done "));
  EXPECT_THAT(run.out(), HasSubstr("2 done, 0 refused, 0 failed, 0 stopped\n"));
  ASSERT_TRUE(com4->WaitForFrames(1, 5s));
  ASSERT_TRUE(printers_.at("127.0.0.231")->WaitForFrames(1, 5s));
  const auto queue = cupsd.Queue("receipts");
  ASSERT_TRUE(queue);
  EXPECT_EQ(queue->deviceUri, uri);
  EXPECT_EQ(queue->state, 3) << "takes jobs again";
}

// The printers of a discover list; a dry run asks nothing and sends nothing, and a printer of
// another model is refused.
TEST_F(FleetRun, FromDiscoverList) {
  const std::string image = Image();
  sim::PrinterSim& good = Printer("127.0.0.232", "_W66J_HANV520");
  sim::PrinterSim& other = Printer("127.0.0.233", "_M31");
  ChildProcess run({kVantornBin, "--json", "--dry-run", "--from-discover",
                    VANTORN_CLI_TESTDATA "/discover_list.json", "firmware", image});
  ASSERT_EQ(run.Finish(60s), 1) << run.err();
  const std::map<std::string, Row> rows = Rows(run.out());
  EXPECT_EQ(rows.at("127.0.0.232").result, "dry_run");
  EXPECT_THAT(rows.at("127.0.0.232").message, ::testing::StartsWith("would download "));
  EXPECT_EQ(rows.at("127.0.0.233").result, "refused");
  EXPECT_THAT(run.err(), ::testing::Not(HasSubstr("[y/N]")));
  EXPECT_TRUE(good.Frames().empty());
  EXPECT_TRUE(other.Frames().empty());
}

// Two printers behind one print server's ports, with --confirm: the one that restarts says what
// it was and is, and the one that does not come back says so in its row, its message and details
// being the wait's, not the completion message that came before.
TEST_F(FleetRun, PrintServerPortsAndConfirmedRows) {
  const std::string image = Image();
  Printer("127.0.0.6", "_W66J", {}, 0, 9101,
          sim::Reboot{100ms, std::vector<uint8_t>{'_', 'W', '6', '6', 'J', 'V', '2'}});
  Printer("127.0.0.6", "_W66J", {}, 0, 9102, sim::Reboot{std::nullopt, std::nullopt});
  ChildProcess run({kVantornBin, "--yes", "--json", "--confirm", "--confirm-timeout", "3", "--ip",
                    "127.0.0.6:9101", "--ip", "127.0.0.6:9102", "firmware", image});
  ASSERT_EQ(run.Finish(60s), 1) << run.err();
  const std::map<std::string, Row> rows = Rows(run.out());
  ASSERT_EQ(rows.count("127.0.0.6:9101"), 1u) << run.out();
  EXPECT_EQ(rows.at("127.0.0.6:9101").result, "done");
  EXPECT_THAT(rows.at("127.0.0.6:9101").message,
              ::testing::MatchesRegex("model token _W66J → _W66JV2 \\(back after [0-9.]+ s\\)"));
  EXPECT_EQ(rows.at("127.0.0.6:9102").result, "failed");
  EXPECT_EQ(rows.at("127.0.0.6:9102").message, "the printer did not come back within 3 s");
  EXPECT_THAT(rows.at("127.0.0.6:9102").details,
              ::testing::StartsWith("after \"Firmware download completed, "));
  EXPECT_THAT(run.err(), HasSubstr("127.0.0.6:9102: vantorn: waiting for the restart of the "
                                   "printer (at most 3 s)"));
  EXPECT_EQ(printers_.at("127.0.0.6:9101")->Frames().size(), 1u);
  EXPECT_EQ(printers_.at("127.0.0.6:9102")->Frames().size(), 1u);
}

// The font run's summary says which font each printer got.
TEST_F(FleetRun, FontSummaryNamesTheFont) {
  Printer("127.0.0.22", "_P508HAN");
  Printer("127.0.0.23", "_P508HAN");
  ChildProcess run({kVantornBin, "--yes", "--ip", "127.0.0.22", "--ip", "127.0.0.23", "font"});
  ASSERT_EQ(run.Finish(120s), 0) << run.err();
  EXPECT_THAT(run.out(), ::testing::ContainsRegex("^TARGET +PORT +RESULT +FONT +MESSAGE\n"));
  for (const char* address : {"127.0.0.22", "127.0.0.23"}) {
    EXPECT_THAT(run.out(), ::testing::ContainsRegex(std::string("\n") + address +
                                                    " +TCP/IP +done +[0-9] FONT_KOREAN +"));
  }
}

// Without --yes the run's question is asked once on the terminal, after the list of printers; the
// children do not ask again. No starts none.
TEST_F(FleetRun, AsksOnceForTheWholeRun) {
  const std::string image = Image();
  struct Case {
    std::string answer;
    int status;
    std::string result;
    size_t frames;
  };
  for (const Case& c : {Case{"y\n", 0, "done", 1}, Case{"n\n", 1, "stopped", 0}}) {
    SCOPED_TRACE(c.answer);
    printers_.clear();
    sim::PrinterSim& first = Printer("127.0.0.234", "_W66J");
    sim::PrinterSim& second = Printer("127.0.0.235", "_W66J");
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    ASSERT_EQ(write(master, c.answer.data(), c.answer.size()),
              static_cast<ssize_t>(c.answer.size()));
    ChildProcess run(
        {kVantornBin, "--json", "--ip", "127.0.0.234", "--ip", "127.0.0.235", "firmware", image},
        {}, ptsname(master));
    EXPECT_EQ(run.Finish(60s), c.status) << run.err();
    close(master);
    EXPECT_THAT(run.err(), HasSubstr("printers:\n  127.0.0.234 (TCP/IP)\n  127.0.0.235 (TCP/IP)\n"
                                     "vantorn: Run firmware on these 2 printers? [y/N] "));
    EXPECT_EQ(Count(run.err(), "[y/N]"), c.status == 0 ? 3u : 1u) << "each child's answered yes";
    const std::map<std::string, Row> rows = Rows(run.out());
    EXPECT_EQ(rows.at("127.0.0.234").result, c.result);
    EXPECT_EQ(rows.at("127.0.0.235").result, c.result);
    if (c.frames > 0) {
      EXPECT_TRUE(first.WaitForFrames(1, 5s));
      EXPECT_TRUE(second.WaitForFrames(1, 5s));
    } else {
      EXPECT_EQ(first.Connections() + second.Connections(), 0u);
    }
  }
}

// Ctrl-C starts no more printers: the transfer under way is finished whole, the printers never
// started are reported stopped and never reached.
TEST_F(FleetRun, InterruptStopsStartingPrinters) {
  const std::string image = Image();
  // Taking bytes at a fast serial line's pace, so that the first is still under way.
  sim::PrinterSim& first = Printer("127.0.0.236", "_W66J", {}, 1'000'000);
  sim::PrinterSim& second = Printer("127.0.0.237", "_W66J");
  sim::PrinterSim& third = Printer("127.0.0.238", "_W66J");
  ChildProcess run({kVantornBin, "--yes", "--json", "--parallel", "1", "--ip", "127.0.0.236",
                    "--ip", "127.0.0.237", "--ip", "127.0.0.238", "firmware", image});
  ASSERT_TRUE(first.WaitForBytes(50'000, 20s)) << "the image is under way";
  run.Signal(SIGINT);
  EXPECT_EQ(run.Finish(60s), 1) << run.err();
  const std::map<std::string, Row> rows = Rows(run.out());
  EXPECT_EQ(rows.at("127.0.0.236").result, "done");
  EXPECT_EQ(rows.at("127.0.0.237").result, "stopped");
  EXPECT_EQ(rows.at("127.0.0.238").result, "stopped");
  EXPECT_THAT(run.err(), HasSubstr("vantorn: interrupted: no more printers are started"));
  EXPECT_THAT(run.err(), HasSubstr("127.0.0.236: vantorn: interrupted: finishing the transfer"));
  ASSERT_TRUE(first.WaitForFrames(1, 5s));
  EXPECT_TRUE(first.Frames().at(0).checksumOk);
  EXPECT_EQ(second.Connections() + third.Connections(), 0u);
}

// A list of targets is a small regular file: a device, a FIFO or a huge file is refused at once,
// neither waited on nor read into memory.
TEST(FleetTargets, ListThatIsNoSmallFileIsRefused) {
  testing_support::TempDir dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string huge = dir / "huge";
  std::ofstream(huge) << "127.0.0.238\n";
  ASSERT_EQ(truncate(huge.c_str(), off_t{20} << 30), 0);
  for (const std::string option : {"--targets", "--from-discover"}) {
    for (const std::string& path : {std::string("/dev/zero"), fifo, huge}) {
      ChildProcess run({kVantornBin, option, path, "font"});
      EXPECT_EQ(run.Finish(20s), 2) << option << " " << path;
      EXPECT_THAT(run.err(), HasSubstr(option + ": cannot read " + path + ": ")) << path;
      EXPECT_EQ(run.out(), "");
    }
  }
}

// As root, a list is root's own and reached through no other user's link: a link to
// /etc/shadow in another user's folder once had its first line quoted back.
TEST(FleetTargets, RootTakesNoListFromAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to stand for two users";
  testing_support::TempDir dir;
  const std::string shadow = dir / "shadow";
  std::ofstream(shadow) << "root:$6$secret:19000:0:99999:7:::\n";
  const std::string m = dir / "M";
  ASSERT_EQ(mkdir(m.c_str(), 0755), 0);
  ASSERT_EQ(symlink(shadow.c_str(), (m + "/list").c_str()), 0);
  std::ofstream(m + "/own") << "127.0.0.238\n";
  for (const char* name : {"", "/list", "/own"})
    ASSERT_EQ(lchown((m + name).c_str(), 65534, 65534), 0);
  struct Case {
    std::string path;
    std::string refusal;
  };
  const Case cases[] = {
      {m + "/list", "list is a symbolic link that belongs to nobody"},
      {m + "/own", m + "/own belongs to nobody, not to root who runs this"},
  };
  for (const std::string option : {"--targets", "--from-discover"}) {
    for (const Case& c : cases) {
      ChildProcess run({kVantornBin, option, c.path, "font"});
      EXPECT_EQ(run.Finish(20s), 2) << option << " " << c.path;
      EXPECT_THAT(run.err(), HasSubstr(option + ": cannot read " + c.path + ": " + c.refusal));
      EXPECT_THAT(run.err(), ::testing::Not(HasSubstr("secret")));
    }
  }
}

// A discover list is read a printer at a time: 30 MB of it once took 692 MB. Here the run is
// held to 160 MB of data, and a list of 30 MB (its printers' members bulky, its last printer a
// wrong one) is read to its end: the wrong printer is named, not a failure to allocate.
TEST(FleetTargets, DiscoverListTakesMemoryOfItsOwnSize) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizer's shadow memory counts against the limit";
#endif
  testing_support::TempDir dir;
  const std::string list = dir / "list.json";
  {
    std::ofstream out(list);
    std::string zeros = "0";
    for (int i = 0; i < 500000; ++i) zeros += ",0";
    out << "[";
    for (int i = 0; i < 30; ++i) out << R"({"port":"USB","rows":[)" << zeros << "]},";
    out << R"({"port":"COM99"}])";
  }
  ChildProcess run({"/bin/sh", "-c", "ulimit -d 163840 && exec \"$0\" \"$@\"", kVantornBin,
                    "--from-discover", list, "font"});
  EXPECT_EQ(run.Finish(60s), 2) << run.err();
  EXPECT_THAT(run.err(), HasSubstr(list + ": printer 31: \"COM99\" is not a port name"));
}

// Lines that cannot run: no process is started and the status is 2.
TEST(FleetTargets, UsageErrors) {
  const std::vector<std::vector<std::string>> lines{
      {"--ip", "127.0.0.238", "--ip", "127.0.0.239", "identify"},
      {"--port", "COM1", "--ip", "127.0.0.238", "--ip", "127.0.0.239", "firmware", "x.bin"},
      {"--targets", "/nonexistent/targets", "font"},
      {"--parallel", "0", "--ip", "127.0.0.238", "--ip", "127.0.0.239", "font"},
      // The wireless job goes over USB alone: refused before anything starts.
      {"--ip", "127.0.0.238", "--ip", "127.0.0.239", "wireless", "--module", "wifi", "x.bin"},
  };
  for (const std::vector<std::string>& line : lines) {
    std::vector<std::string> argv{kVantornBin};
    argv.insert(argv.end(), line.begin(), line.end());
    ChildProcess run(argv);
    EXPECT_EQ(run.Finish(20s), 2) << line.back() << run.err();
    EXPECT_EQ(run.out(), "");
  }
}

}  // namespace
