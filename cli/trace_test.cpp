#include "cli/trace.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "link/port_config.h"
#include "testing/scoped_env.h"
#include "testing/temp_dir.h"

namespace {

using testing_support::ScopedEnv;

using std::chrono::microseconds;
using std::chrono::milliseconds;

TEST(FormatTraceLine, MillisecondsDirectionAndHex) {
  const uint8_t sent[] = {0x1D, 0x7E, 0x04, 0x00, 0xA5};
  EXPECT_EQ(FormatTraceLine(microseconds(1234567), PortDirection::Sent, sent, sizeof sent),
            "1234.567 > 1D 7E 04 00 A5");
  const uint8_t received[] = {0xFF};
  EXPECT_EQ(FormatTraceLine(microseconds(999), PortDirection::Received, received, 1), "0.999 < FF");
}

TEST(PortTraceFile, RecordsWhatTheLinkSends) {
  testing_support::TempDir dir;
  const std::string device = dir / "lpt";
  std::ofstream(device).flush();
  ScopedEnv lpt("VANTORN_LPT3", device.c_str());
  {
    PortTraceFile trace;
    std::string error;
    ASSERT_TRUE(trace.Open(dir / "trace.txt", &error)) << error;
    ASSERT_EQ(PortOpen(FillPortConfig("LPT3", "LPT3", 0, 0, 0)), 0);
    EXPECT_EQ(PortWrite("AB", 2), 2);
    PortClose();
  }
  // The tap is gone with the trace file.
  ASSERT_EQ(PortOpen(FillPortConfig("LPT3", "LPT3", 0, 0, 0)), 0);
  EXPECT_EQ(PortWrite("C", 1), 1);
  PortClose();

  std::ifstream in(dir / "trace.txt");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_THAT(text.str(), ::testing::MatchesRegex("[0-9]+\\.[0-9]{3} > 41 42\n"));
}

TEST(PortTraceFile, ReportsAFileItCannotWrite) {
  testing_support::TempDir dir;
  PortTraceFile trace;
  std::string error;
  EXPECT_FALSE(trace.Open(dir / "missing/trace.txt", &error));
  EXPECT_EQ(error, "No such file or directory");
}

}  // namespace
