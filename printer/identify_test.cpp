// The exchanges' own contract, below the dialog: a failure names its step and leaves the link
// closed. The dialog's members are tested over the same exchanges in
// engine/printer_queries_test.cpp. Address: 127.0.0.104 (testing/loopback.h), where nothing
// listens.
#include "printer/identify.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "link/port_config.h"
#include "link/port_names.h"
#include "printer/identify_result.h"
#include "sim/printer_sim.h"
#include "testing/started_printer.h"

namespace {

using namespace std::chrono_literals;

// A silent printer only needs its read windows to pass: short ones here.
TEST(IdentifyExchange, FailuresNameTheirStepAndLeaveTheLinkClosed) {
  LinkTimings timings;
  timings.readPause = 50ms;
  timings.readWindow = 1000ms;
  struct Case {
    const char* what;
    bool serial;
    std::vector<uint8_t> firstReply;
    ExchangeFailure code;
  };
  const Case cases[] = {
      {"nothing listens", false, {}, ExchangeFailure::kPortNotOpened},
      {"refused first reply", true, {0x21}, ExchangeFailure::kFirstReplyRefused},
      {"no model reply", true, {0x20}, ExchangeFailure::kNoModelReply},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<sim::PrinterSim> printer;
    DeviceVariables devices;
    PortConfig config = FillPortConfig(kTcpPortItem, kTcpPortItem, 0x7F000068, 0, 0);
    if (c.serial) {
      sim::Options options;
      options.profile.firstReply = c.firstReply;
      printer = testing_support::StartedPrinter(std::move(options));
      devices.values.emplace("VANTORN_COM4", printer->PtyPath());
      config = FillPortConfig("COM4", "COM4", 0, 115200, 0);
    }
    PortLink link(timings, devices);
    const Result<std::string, ExchangeFailure> token = QueryModelToken(link, config);
    ASSERT_FALSE(token.ok());
    EXPECT_EQ(token.failure().code, c.code);
    EXPECT_FALSE(token.failure().reason.empty());
    EXPECT_EQ(link.Close(), 1) << "closed by the failed exchange";
  }
}

// A length the announcement's three bytes cannot carry would announce a wrong image size: nothing
// follows the marker query, and the port is closed.
TEST(IdentifyExchange, AMarkedFileLengthThatCannotBeAnnouncedEndsTheExchange) {
  sim::Options options;
  options.profile.markerReply = {'Q', 'o', 'x'};
  const std::unique_ptr<sim::PrinterSim> printer = testing_support::StartedPrinter(options);
  PortLink link({}, {{{"VANTORN_COM4", printer->PtyPath()}}});
  const Result<MarkedReply, ExchangeFailure> reply =
      QueryMarkedPrinter(link, FillPortConfig("COM4", "COM4", 0, 115200, 0), 11);
  ASSERT_TRUE(reply.ok()) << reply.failure().reason;
  EXPECT_EQ(reply.value().exchange, MarkedExchange::NoLengthToAnnounce);
  EXPECT_EQ(link.Close(), 1) << "closed by the exchange";
}

}  // namespace
