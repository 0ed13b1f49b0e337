// `vantorn identify` run as a process against vantorn-printer-sim processes, whose command line
// chooses the printer. Addresses: 127.0.0.115 - 127.0.0.119, 127.0.0.9 and 127.0.0.5
// (testing/loopback.h).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "testing/child_process.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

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
            R"({"ok":true,"outcome":"done","result":0,"messages":[],"token":"_YICHANV104",)"
            R"("printer_model":18,)"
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

// The system's message is the same for a reply of the wrong form and for none at all; the details
// tell them apart.
TEST(IdentifyCommand, ARefusedOrMissingFirstReplyShowsTheMessageWithWhyAndFails) {
  SimProcess refusing("127.0.0.117", {"--first-reply", "21", "--token", "_UPO"});
  SimProcess silent("127.0.0.5", {"--silent"});
  SimProcess closing("127.0.0.118", {"--drop"});
  const struct {
    const char* address;
    const char* why;
  } cases[] = {
      {"127.0.0.117", "the printer's first reply is not one of the ready forms"},
      {"127.0.0.5", "the printer took the connection but gave no answer within 3 s"},
      {"127.0.0.118", "the printer closed the connection without answering the identify command"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    ChildProcess json({kVantornBin, "--ip", c.address, "--json", "identify"});
    EXPECT_EQ(json.Finish(15s), 1);
    EXPECT_THAT(json.out(),
                ::testing::StartsWith(R"({"ok":false,"outcome":"failed","result":-3,"messages":[)"
                                      R"({"caption":"Port Error","text":"[3]Comm)"));
    EXPECT_THAT(json.out(), HasSubstr(std::string(R"("details":")") + c.why + "\"}]"));
    EXPECT_THAT(json.err(),
                HasSubstr("Port Error: [3]Communication error. Unavailable to download.\n"
                          "vantorn: " +
                          std::string(c.why) + "\n"));
  }
}

std::string Repeated(const std::string& text, size_t times) {
  std::string all;
  for (size_t i = 0; i < times; ++i) all += text;
  return all;
}

// A reply of any bytes: the tool reads the model reply's first 18 bytes and takes the token from
// them up to a blank or zero byte. A token that is empty or holds anything but printable ASCII is
// no model token: the run fails and says so. The report stays JSON (bytes that are not UTF-8 as
// the code points of their values), and the text and the trace stay lines a terminal shows as
// they are.
TEST(IdentifyCommand, RepliesOfAnyBytesFailAndKeepTheReportJsonAndTheLinesLines) {
  const struct {
    std::string replyHex;
    std::string jsonToken;  // the token as the JSON report's string decodes
    std::string textToken;  // ... and as the text shows it
  } cases[] = {
      // Quotes, a backslash, a control byte, an escape sequence, DEL, stray bytes and one
      // well-formed UTF-8 character; a zero byte ends the token, and kilobytes of 0xFF follow.
      {"5f225c011b5b324a7f80c328ed959cfeff"
       "00" +
           std::string(4096, 'f'),
       "_\"\\\x01\x1b[2J\x7f\u0080\u00c3(\ud55c\u00fe\u00ff",
       R"(_\"\\\x01\x1b[2J\x7f\x80\xc3(\xed\x95\x9c\xfe\xff)"},
      {std::string(4096, 'f'), Repeated("\u00ff", 18), Repeated("\\xff", 18)},
      {"00225c", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.replyHex.substr(0, 40));
    SimProcess printer("127.0.0.9", {"--first-reply", "20", "--reply", "1d4944=" + c.replyHex});
    ChildProcess json({kVantornBin, "--port", "TCP/IP", "--ip", "127.0.0.9", "--json", "identify"});
    ASSERT_EQ(json.Finish(15s), 1) << json.err();
    ASSERT_TRUE(nlohmann::json::accept(json.out())) << json.out();
    EXPECT_EQ(nlohmann::json::parse(json.out())["token"], c.jsonToken);
    EXPECT_EQ(nlohmann::json::parse(json.out())["outcome"], "failed");

    testing_support::TempDir dir;
    ChildProcess text({kVantornBin, "--port", "TCP/IP", "--ip", "127.0.0.9", "--trace",
                       dir / "trace.txt", "identify"});
    ASSERT_EQ(text.Finish(15s), 1) << text.err();
    EXPECT_EQ(text.out(), "");
    EXPECT_THAT(text.err(), HasSubstr(c.textToken.empty()
                                          ? "vantorn: the printer's reply holds no model token\n"
                                          : "vantorn: the printer's reply \"" + c.textToken +
                                                "\" is not a model token"));
    std::ostringstream trace;
    trace << std::ifstream(dir / "trace.txt").rdbuf();
    EXPECT_THAT(trace.str(), HasSubstr("< "));
    // Printable ASCII and line ends only.
    for (const std::string& lines : {text.out(), text.err(), trace.str()}) {
      EXPECT_EQ(std::find_if(lines.begin(), lines.end(),
                             [](char ch) { return ch != '\n' && (ch < ' ' || ch > '~'); }),
                lines.end())
          << lines;
    }
  }
}

}  // namespace
