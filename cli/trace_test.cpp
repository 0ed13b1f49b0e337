// Addresses: 127.0.0.201 - 127.0.0.202 (testing/loopback.h).
#include "cli/trace.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include "link/port_config.h"
#include "sim/printer_sim.h"
#include "testing/child_process.h"
#include "testing/file_text.h"
#include "testing/made_image.h"
#include "testing/programs.h"
#include "testing/scoped_env.h"
#include "testing/started_printer.h"
#include "testing/temp_dir.h"
#include "util/device_variables.h"
#include "util/sha256.h"

namespace {

using namespace std::chrono_literals;
using ::testing::MatchesRegex;
using testing_support::ScopedEnv;

std::string Blanks(size_t bytes) {
  return std::string(3 * bytes, ' ');
}

TEST(FormatTraceLines, HexAndTextColumnsOfAtMost32Bytes) {
  const uint8_t sent[] = {0x1D, 0x7E, 0x04, 0x41, 0x7F};
  EXPECT_EQ(FormatTraceLines(1234567us, PortDirection::Sent, sent, sizeof sent),
            "1234.567 > 1D 7E 04 41 7F" + Blanks(27) + "  .~.A.\n");
  const uint8_t received[] = {0xFF};
  EXPECT_EQ(FormatTraceLines(999us, PortDirection::Received, received, 1),
            "0.999 < FF" + Blanks(31) + "  .\n");

  // Bytes the link withholds are counted, not shown.
  EXPECT_EQ(FormatTraceLines(5ms, PortDirection::Sent, nullptr, 512),
            "5.000 > (512 bytes not traced)\n");

  // 32 bytes fill one line; the 33rd starts the next, with the same time and direction.
  const std::string text = "0123456789abcdefghijklmnopqrstuvwxyz";
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const std::string full =
      "5.000 > 30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66 67 68 69 6A 6B 6C 6D 6E 6F 70 71 72 "
      "73 74 75 76  0123456789abcdefghijklmnopqrstuv\n";
  EXPECT_EQ(FormatTraceLines(5ms, PortDirection::Sent, bytes, 32), full);
  EXPECT_EQ(FormatTraceLines(5ms, PortDirection::Sent, bytes, 36),
            full + "5.000 > 77 78 79 7A" + Blanks(28) + "  wxyz\n");
}

TEST(PortTraceFile, RecordsWhatTheLinkSendsAndHowEachLinkEnded) {
  testing_support::TempDir dir;
  const std::string device = dir / "lpt";
  std::ofstream(device).flush();
  ScopedEnv lpt("VANTORN_LPT3", "/dev/null");
  sim::Options options;
  options.tcpAddress = "127.0.0.201";
  options.faults.drop = true;
  const auto printer = testing_support::StartedPrinter(std::move(options));
  PortLink link;
  link.SetDevices(DeviceVariablesFromEnvironment());
  {
    PortTraceFile trace;
    const Result<void, FileError> opened = trace.Open(dir / "trace.txt");
    ASSERT_TRUE(opened) << opened.failure().reason;
    trace.Attach(link);
    trace.Note("port", "LPT3");
    ASSERT_TRUE(link.Open(FillPortConfig("LPT3", "LPT3", 0, 0, 0)));
    EXPECT_EQ(link.Write("AB", 2), 2);
    link.Close();
    ASSERT_TRUE(link.Open(FillPortConfig("TCP/IP", "TCP/IP", 0x7F0000C9, 0, 0)));
    uint8_t reply[4];
    EXPECT_EQ(link.Read(reply, sizeof reply), 0);
    link.Close();
  }
  // The taps are gone with the trace file.
  ASSERT_TRUE(link.Open(FillPortConfig("LPT3", "LPT3", 0, 0, 0)));
  EXPECT_EQ(link.Write("C", 1), 1);
  link.Close();

  EXPECT_THAT(testing_support::FileText(dir / "trace.txt"),
              MatchesRegex("# port: LPT3\n"
                           "[0-9]+\\.[0-9]{3} > 41 42 +AB\n"
                           "[0-9]+\\.[0-9]{3} # closed\n"
                           "[0-9]+\\.[0-9]{3} # the printer hung up, closed\n"));
}

// A trace is always a new file: not one that was there (the image itself, named by mistake), not
// through a link another user planted, not in a folder that is missing.
TEST(PortTraceFile, IsMadeNewAndPrivateOrNotAtAll) {
  testing_support::TempDir dir;
  const std::string image = dir / "image.bin";
  ASSERT_TRUE(testing_support::MadeImage(image));
  const std::string bytes = testing_support::FileText(image);
  ASSERT_EQ(symlink(image.c_str(), (dir / "link.txt").c_str()), 0);
  const struct {
    std::string path;
    std::string error;
  } refused[] = {{image, image + " already exists; name a new file (nothing is written over one)"},
                 {dir / "link.txt", dir / "link.txt" + " already exists; name a new file "
                                                       "(nothing is written over one)"},
                 {dir / "missing/trace.txt",
                  "cannot create " + dir / "missing/trace.txt" + ": No such file or directory"}};
  for (const auto& c : refused) {
    PortTraceFile trace;
    const Result<void, FileError> opened = trace.Open(c.path);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.failure().reason, c.error);
  }
  EXPECT_EQ(testing_support::FileText(image), bytes);

  // The command refuses before it does anything else.
  testing_support::ChildProcess run(
      {testing_support::kVantornBin, "--trace", image, "--dry-run", "firmware", image});
  EXPECT_EQ(run.Finish(30s), 2);
  EXPECT_THAT(run.err(), ::testing::HasSubstr("--trace: " + image + " already exists"));
  EXPECT_EQ(testing_support::FileText(image), bytes);

  PortTraceFile trace;
  const Result<void, FileError> opened = trace.Open(dir / "new.txt");
  ASSERT_TRUE(opened) << opened.failure().reason;
  struct stat info {};
  ASSERT_EQ(stat((dir / "new.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A trace sent in by a technician says which tool, port and file it was taken with.
TEST(PortTraceFile, FirmwareCommandTraceNamesToolPortAndFile) {
  testing_support::TempDir dir;
  const std::string image = dir / "image.bin";
  ASSERT_TRUE(testing_support::MadeImage(image));
  const std::string bytes = testing_support::FileText(image);

  sim::Options options;
  options.tcpAddress = "127.0.0.202";
  options.profile = sim::TokenPrinter("_W66J");
  const auto printer = testing_support::StartedPrinter(std::move(options));
  testing_support::ChildProcess run({testing_support::kVantornBin, "--port", "tcp/ip", "--ip",
                                     "127.0.0.202", "--yes", "--trace", dir / "trace.txt",
                                     "firmware", image});
  ASSERT_EQ(run.Finish(30s), 0) << run.err();

  const std::string trace = testing_support::FileText(dir / "trace.txt");
  const std::string sha = Sha256Hex({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  // A network printer is reached by its address and port; it has no baud rate.
  EXPECT_THAT(trace, ::testing::StartsWith("# vantorn: " VANTORN_VERSION "\n"
                                           "# times: milliseconds since the trace began\n"
                                           "# port: TCP/IP\n"
                                           "# address: 127.0.0.202:9100\n"
                                           "# file: " +
                                           image + "\n# sha256: " + sha + "\n"));
  // The download's connection ends with how the printer answered the end of the image.
  EXPECT_THAT(trace,
              ::testing::EndsWith(" # our end sent, the printer closed the connection, closed\n"));
  // Every data line holds at most 32 bytes: the image alone takes over ten thousand.
  // Compiled once: a matcher compiling it again for each of the ten thousand lines takes minutes
  // under the sanitizers.
  const std::regex dataLine("[0-9]+\\.[0-9]{3} [<>]( [0-9A-F]{2}){1,32} *  .{1,32}");
  std::istringstream lines(trace);
  size_t dataLines = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find(" > ") == std::string::npos && line.find(" < ") == std::string::npos) continue;
    ++dataLines;
    EXPECT_TRUE(std::regex_match(line, dataLine)) << line;
  }
  EXPECT_GT(dataLines, 327'680u / 32);
}

}  // namespace
