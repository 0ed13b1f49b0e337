// `vantorn identify` run as a process against vantorn-printer-sim processes, whose command line
// chooses the printer. Addresses: 127.0.0.115 - 127.0.0.119 (testing/loopback.h).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/child_process.h"
#include "testing/programs.h"

namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using testing_support::ChildProcess;
using testing_support::kSimBin;
using testing_support::kVantornBin;

// A simulated printer process listening on address, with its profile options.
class SimProcess {
 public:
  SimProcess(const std::string& address, std::vector<std::string> profile)
      : process_([&] {
          std::vector<std::string> argv{kSimBin, "--tcp", address};
          argv.insert(argv.end(), profile.begin(), profile.end());
          return argv;
        }()) {
    EXPECT_EQ(process_.ReadLine(5s), "listening on " + address + ":9100\n");
  }

 private:
  ChildProcess process_;
};

TEST(IdentifyCommand, ReportsTokenModelsBootVersionAndFontFamily) {
  SimProcess printer("127.0.0.115", {"--first-reply", "3b310020", "--token", "  _YICHANV104 B"});
  ChildProcess json({kVantornBin, "--port", "TCP/IP", "--ip", "127.0.0.115", "--json", "identify"});
  ASSERT_EQ(json.Finish(15s), 0) << json.err();
  EXPECT_EQ(json.out(),
            R"({"ok":true,"result":0,"messages":[],"token":"_YICHANV104","printer_model":18,)"
            R"("font_printer_model":18,"boot":0,"version":104,"font_family":6})"
            "\n");

  ChildProcess text({kVantornBin, "--port", "TCP/IP", "--ip", "127.0.0.115", "identify"});
  ASSERT_EQ(text.Finish(15s), 0) << text.err();
  EXPECT_THAT(text.out(), HasSubstr("token               _YICHANV104\n"));
  EXPECT_THAT(text.out(), HasSubstr("font family         6\n"));
}

// The recovery tag ends in a "V" with no digits after it, so the version reads as 0.
TEST(IdentifyCommand, ScansDifferForRecoveryAndOldFirmware) {
  SimProcess printer("127.0.0.116", {"--first-reply", "20", "--token", "_NA72_JOSKEWV"});
  ChildProcess json({kVantornBin, "--port", "TCP/IP", "--ip", "127.0.0.116", "--json", "identify"});
  ASSERT_EQ(json.Finish(15s), 0) << json.err();
  EXPECT_THAT(json.out(), HasSubstr(R"("token":"_NA72_JOSKEWV","printer_model":24,)"
                                    R"("font_printer_model":1,"boot":1,"version":0,)"));
}

TEST(IdentifyCommand, ARefusedFirstReplyShowsTheMessageAndFails) {
  SimProcess printer("127.0.0.117", {"--first-reply", "21", "--token", "_UPO"});
  ChildProcess json({kVantornBin, "--port", "TCP/IP", "--ip", "127.0.0.117", "--json", "identify"});
  EXPECT_EQ(json.Finish(15s), 1);
  EXPECT_THAT(json.out(), ::testing::StartsWith(R"({"ok":false,"result":-3,"messages":[)"
                                                R"({"caption":"Port Error","text":"[3]Comm)"));
  EXPECT_THAT(json.err(),
              HasSubstr("Port Error: [3]Communication error. Unavailable to download."));
}

}  // namespace
