// The dialog's identification members against the simulated printer over loopback TCP and a
// serial pseudo-terminal. Addresses: 127.0.0.90 - 127.0.0.114, the printer/ block of
// testing/loopback.h (these tests moved here from there with the members).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "engine/printer_queries.h"
#include "jobs/job_records.h"
#include "link/download_frame.h"
#include "printer/printer_commands.h"
#include "sim/printer_sim.h"
#include "testing/recording_host.h"
#include "testing/scoped_env.h"
#include "testing/started_printer.h"
#include "util/device_variables.h"

namespace {

using namespace std::chrono_literals;
using testing_support::ScopedEnv;

// Takes the length from the view, so no terminating zero gets into a simulated reply: Text("Qox")
// is three bytes.
std::vector<uint8_t> Text(std::string_view text) {
  return {text.begin(), text.end()};
}

// The fold over the comma operator appends the parts from left to right, so the result is in the
// order the bytes go over the wire. Commands and vectors can be mixed, as long as std::begin and
// std::end accept them.
template <typename... Parts>
std::vector<uint8_t> Concat(const Parts&... parts) {
  std::vector<uint8_t> bytes;
  (bytes.insert(bytes.end(), std::begin(parts), std::end(parts)), ...);
  return bytes;
}

// What the printer has received after a complete token exchange. A run refused at the first reply
// stops after kIdentify, so the tests compare against this to see how far an exchange got.
const std::vector<uint8_t> kIdentified = Concat(printer_wire::kIdentify, printer_wire::kModelQuery);

using Shown = RecordingHost::Shown;

// An identification's answer in a word, so that a table can name it.
std::string Answer(const Identification& answer) {
  using namespace identification;
  if (const auto* failed = std::get_if<LinkFailed>(&answer)) {
    return "link failed " + std::to_string(ExchangeFailureNumber(failed->code));
  }
  if (std::holds_alternative<Refused>(answer)) return "refused";
  if (std::holds_alternative<WirelessRefused>(answer)) return "wireless refused";
  if (std::holds_alternative<RecoveryMode>(answer)) return "recovery mode";
  if (std::holds_alternative<MarkedAccepted>(answer)) return "marked accepted";
  // Whatever is left must be a ModeBase. For another alternative, std::get throws
  // std::bad_variant_access, so the test fails instead of naming the wrong answer.
  return "mode base " + std::to_string(std::get<ModeBase>(answer).base);
}

// Builds the same words as Answer does for a LinkFailed, so the expected text follows the enum and
// not a number typed into a test.
std::string Failed(ExchangeFailure code) {
  return "link failed " + std::to_string(ExchangeFailureNumber(code));
}

// Holds the simulated printer, the link and the window's recording host. A test chooses a printer
// with OnTcp or OnSerial, sets the file's codes, asks, and then compares the answer, the facts
// copied into the members, the messages and the bytes the printer received. The members outlive a
// single question, so a test that asks several times resets what it compares.
class Identify : public ::testing::Test {
 protected:
  // The marked tests may leave the port open. Members are destroyed in reverse order, so printer_
  // would go before link_; closing here ends the connection while the printer still exists.
  void TearDown() override { link_.Close(); }

  // A printer on port 9100 of address 127.0.0.last, selected in the window.
  sim::PrinterSim& OnTcp(int last, sim::PrinterProfile profile) {
    sim::Options options;
    options.tcpAddress = "127.0.0." + std::to_string(last);
    options.profile = std::move(profile);
    // The new printer is started before the assignment destroys the old one, so for a moment both
    // exist. Loops therefore use a fresh address for each case.
    printer_ = testing_support::StartedPrinter(std::move(options));
    port_.port = "TCP/IP";
    // The last part of the address goes into the low byte: 90 is 0x5A, which gives 0x7F00005A for
    // 127.0.0.90. It must stay within 0 to 255.
    port_.address = 0x7F000000u | static_cast<uint32_t>(last);
    return *printer_;
  }

  // A printer on a pseudo-terminal that COM2 leads to, selected in the window.
  sim::PrinterSim& OnSerial(sim::PrinterProfile profile) {
    sim::Options options;
    options.profile = std::move(profile);
    printer_ = testing_support::StartedPrinter(std::move(options));
    com2_.reset();  // puts back what was there first, so the new value is not undone
    com2_ = std::make_unique<ScopedEnv>("VANTORN_COM2", printer_->PtyPath().c_str());
    port_.port = "COM2";
    return *printer_;
  }

  // The question on the chosen port at 115200 baud, for a file of fileModel_ (fmwModel_) of
  // fileLength_ bytes; what the window learns goes to printerModel_, a recovery mode to boot_.
  template <typename Query>
  Identification Asked(Query query, int32_t jobKind) {
    JobWindow window(host_, korean_, {});
    // Read again for each question, because OnSerial may have pointed COM2 at a new
    // pseudo-terminal since the last one.
    link_.SetDevices(DeviceVariablesFromEnvironment());
    const IdentifyOutcome outcome = query(link_,
                                          {port_.Config(115200, port_.flowControl), jobKind,
                                           fileModel_, fmwModel_, false, fileLength_},
                                          window);
    // The window lives only as long as this call, so its facts have to be copied out before the
    // return.
    printerModel_ = window.facts().printerModel;
    // An empty flag or family leaves the member untouched. Tests use this by presetting a value no
    // query returns, such as 7 or -1, and checking whether it is still there.
    if (outcome.bootFlag) boot_ = *outcome.bootFlag;
    if (outcome.fontFamily) family_ = *outcome.fontFamily;
    return outcome.answer;
  }
  // The leading :: is needed: inside the class, the plain name would find this member and not the
  // function under test.
  Identification IdentifyPrinter(int32_t jobKind) { return Asked(::IdentifyPrinter, jobKind); }
  Identification IdentifyMarkedPrinter() { return Asked(::IdentifyMarkedPrinter, kFirmwareJob); }
  Identification QueryFontCapability() { return Asked(::QueryFontCapability, kFontJob); }

  std::vector<Shown> Messages() const { return host_.ShownMessages(); }

  RecordingHost host_;
  PortLink link_;
  PortChoice port_{"TCP/IP", "115200", 0};
  bool korean_ = false;
  int fileModel_ = 0;
  int fmwModel_ = 0;
  int64_t fileLength_ = 0;
  int printerModel_ = 0;
  int32_t boot_ = 0;
  // Families run from 0 to 9, so -1 can stand for no family reported.
  int32_t family_ = -1;
  std::unique_ptr<sim::PrinterSim> printer_;
  std::unique_ptr<ScopedEnv> com2_;
};

// Replies not set here keep the profile's defaults; the wireless and late-reply tests fill in more
// on the returned profile.
sim::PrinterProfile Printer(std::vector<uint8_t> firstReply, std::string_view token) {
  sim::PrinterProfile profile;
  profile.firstReply = std::move(firstReply);
  profile.modelReply = Text(token);
  return profile;
}

const Shown kFirstReplyRefused{"Port Error", "[3]Communication error. Unavailable to download.",
                               MsgIcon::Exclamation};

TEST_F(Identify, AcceptedFirstRepliesLeadToTheModelAndItsVerdict) {
  // Three shapes of acceptable first reply: four bytes with 0x00 third and 0x20 last, a lone 0x20,
  // and a 0x20 followed by something else.
  const std::vector<uint8_t> accepted[] = {{0x3B, 0x31, 0x00, 0x20}, {0x20}, {0x20, 0x41}};
  int address = 90;
  for (const std::vector<uint8_t>& reply : accepted) {
    SCOPED_TRACE(address);
    sim::PrinterSim& printer = OnTcp(address++, Printer(reply, "_W66J_HANV520"));
    fileModel_ = 2;
    // A preset the query must overwrite: 0 afterwards proves that the boot flag was reported, not
    // merely left at its initial value.
    boot_ = 7;
    EXPECT_EQ(Answer(IdentifyPrinter(kFirmwareJob)), "mode base 100");
    EXPECT_EQ(printerModel_, 2);
    EXPECT_EQ(boot_, 0);
    EXPECT_EQ(printer.Received(), kIdentified);
    EXPECT_THAT(Messages(), ::testing::IsEmpty());
    // Close returns 1 when the port was already closed and 0 when it had to be closed now, so the
    // return value shows the state the query left behind.
    EXPECT_EQ(link_.Close(), 1) << "the port is closed again";
  }
}

TEST_F(Identify, RefusedFirstRepliesShowMessageThreeAndSendNoModelQuery) {
  // The second reply differs from an accepted one in its third byte alone: 0x20 in place of 0x00.
  const std::vector<uint8_t> refused[] = {{0x21}, {0x3B, 0x31, 0x20, 0x20}};
  int address = 93;
  for (const std::vector<uint8_t>& reply : refused) {
    sim::PrinterSim& printer = OnTcp(address++, Printer(reply, "_W66J"));
    host_.messages.clear();
    boot_ = 7;
    EXPECT_EQ(Answer(IdentifyPrinter(kFirmwareJob)), Failed(ExchangeFailure::kFirstReplyRefused));
    EXPECT_EQ(boot_, 7) << "left as the caller set it";
    EXPECT_EQ(printerModel_, 0);
    EXPECT_THAT(Messages(), ::testing::ElementsAre(kFirstReplyRefused));
    EXPECT_EQ(printer.Received(), Concat(printer_wire::kIdentify));
  }
  // The loop used 93 and 94, so this printer gets 95. The calls are cleared too, because front()
  // must be the status line of this question and not one from the loop.
  korean_ = true;
  OnTcp(address, Printer({0x21}, "_W66J"));
  host_.messages.clear();
  host_.calls.clear();
  EXPECT_EQ(Answer(IdentifyPrinter(kFirmwareJob)), Failed(ExchangeFailure::kFirstReplyRefused));
  EXPECT_EQ(host_.messages.at(0).text, "[3]통신 에러. 다운로드 할 수 없음.");
  EXPECT_EQ(host_.calls.front(),
            "ShowStatus 127.0.0." + std::to_string(address) + " 프린터에 확인하는 중…");
}

// While it waits the window says it is asking the printer, and says no more once the message
// comes.
TEST_F(Identify, ASilentSerialPrinterGetsMessageThreeAfterTheReadWindow) {
  // The empty profile never answers. Silence ends in the same failure as a wrong first reply, so
  // the user sees message three in both cases.
  OnSerial({});
  EXPECT_EQ(Answer(IdentifyPrinter(kFirmwareJob)), Failed(ExchangeFailure::kFirstReplyRefused));
  EXPECT_THAT(Messages(), ::testing::ElementsAre(kFirstReplyRefused));
  // The order is the point: the empty status comes before the message box, so the box never stands
  // next to a line that says the printer is still being asked.
  EXPECT_THAT(host_.calls, ::testing::ElementsAre("ShowStatus asking the printer on COM2…",
                                                  "ShowStatus ", "MessageBox"));
}

TEST_F(Identify, ThreeByteReplyThenAModelAnsweredOnlyOnTheRepeatedRead) {
  sim::PrinterProfile profile = Printer({0x3B, 0x31, 0x00}, "_UPO");
  profile.modelReplyTiming = sim::ModelReplyTiming::Late;
  sim::PrinterSim& printer = OnSerial(profile);
  fileModel_ = 21;
  EXPECT_EQ(Answer(IdentifyPrinter(kFirmwareJob)), "mode base 132");
  EXPECT_EQ(printerModel_, 21);
  // The model query appears once even though the answer came late: the repeat is a second read,
  // not a second command.
  EXPECT_EQ(printer.Received(), kIdentified);
  EXPECT_THAT(Messages(), ::testing::IsEmpty());
}

TEST_F(Identify, NoModelReplyOnSerialIsMessageFour) {
  // The printer accepts the identify command but has no model reply set. On a serial line this is
  // a link failure, so the boot flag keeps its 7.
  sim::PrinterProfile profile;
  profile.firstReply = {0x20};
  OnSerial(profile);
  boot_ = 7;
  EXPECT_EQ(Answer(IdentifyPrinter(kFirmwareJob)), Failed(ExchangeFailure::kNoModelReply));
  EXPECT_EQ(boot_, 7);
  EXPECT_THAT(Messages(), ::testing::ElementsAre(Shown{
                              "Port Error", "[4]Communication error. Unavailable to download.",
                              MsgIcon::Exclamation}));
}

// Over TCP the same silence counts as a successful exchange with an empty token. That gives model
// 0, which does not match file model 2, so the user gets the firmware mismatch and not a port
// error.
TEST_F(Identify, NoModelReplyOverTcpIsJudgedAsAnEmptyToken) {
  sim::PrinterProfile profile;
  profile.firstReply = {0x3B, 0x31, 0x00, 0x20};
  OnTcp(96, profile);
  fileModel_ = 2;
  EXPECT_EQ(Answer(IdentifyPrinter(kFirmwareJob)), "refused");
  EXPECT_EQ(printerModel_, 0);
  EXPECT_THAT(Messages(), ::testing::ElementsAre(Shown{
                              "FIRMWARE", "Firmware and Model do not match.", MsgIcon::Stop}));
}

TEST_F(Identify, PortThatWillNotOpenIsMessageOne) {
  // Nothing listens on this address.
  port_.address = 0x7F000064;
  boot_ = 7;
  EXPECT_EQ(Answer(IdentifyPrinter(kFirmwareJob)), Failed(ExchangeFailure::kPortNotOpened));
  EXPECT_EQ(boot_, 7);
  EXPECT_THAT(Messages(), ::testing::ElementsAre(
                              Shown{"Port Error", "[1]Communication port is unable to connect.",
                                    MsgIcon::Exclamation}));
}

TEST_F(Identify, TokenIsTheFirstWordAfterLeadingBlanks) {
  // The version after the blank is not the token's, so the wireless rules find none.
  OnTcp(101, Printer({0x20}, "   _P508 V100"));
  fileModel_ = 51;
  EXPECT_EQ(Answer(IdentifyPrinter(kWirelessModuleJob)), "wireless refused");
  EXPECT_EQ(printerModel_, 1);
  EXPECT_THAT(Messages(), ::testing::ElementsAre(Shown{
                              "Wireless", "[2]It is not supported by the current firmware version.",
                              MsgIcon::Stop}));
}

TEST_F(Identify, LowerCasePortTextIsTcp) {
  OnTcp(102, Printer({0x20}, "_LIM9"));
  // Set after OnTcp, which writes the upper-case text itself.
  port_.port = "tcp/ip";
  fileModel_ = 47;
  EXPECT_EQ(Answer(IdentifyPrinter(kFirmwareJob)), "mode base 164");
}

TEST_F(Identify, RecoveryModeTokens) {
  OnTcp(103, Printer({0x20}, "_P317_JOSKEWV"));
  fileModel_ = 24;
  EXPECT_EQ(Answer(IdentifyPrinter(kFirmwareJob)), "refused");
  EXPECT_EQ(boot_, 1);
  EXPECT_THAT(Messages(), ::testing::ElementsAre(Shown{
                              "FIRMWARE", "Please proceed in recovery mode.", MsgIcon::Stop}));

  // The same printer is asked a second time over a new connection. With a file model of 0 the
  // recovery token is accepted as recovery mode, where 24 was refused with a message.
  host_.messages.clear();
  fileModel_ = 0;
  EXPECT_EQ(Answer(IdentifyPrinter(kFirmwareJob)), "recovery mode");
  EXPECT_THAT(Messages(), ::testing::IsEmpty());
}

// The wireless job's probes, each against the printer's reply.
struct WirelessCase {
  // A row gives the token, the file's model, the module's reply to either probe, and then what is
  // expected: the answer, the model in the facts, the bytes sent and the messages.
  std::string token;
  int fileModel;
  std::string bluetooth;
  std::string wifi;
  std::string result;
  int printerModel;
  std::vector<uint8_t> sent;
  std::vector<Shown> messages;
};

TEST_F(Identify, WirelessProbesOverTcp) {
  // The full byte sequences of the two probing paths. The Bluetooth path ends with its probe; the
  // WiFi path must also contain the command that switches the module back.
  const auto bt = Concat(kIdentified, printer_wire::kBluetoothStateProbe);
  const auto wifi = Concat(kIdentified, printer_wire::kWifiProbeOn, printer_wire::kWifiProbeOff);
  // The rows come in near pairs that mark the edges of the rules. One blank after the quoted "on"
  // turns acceptance into a refusal, and the model stays 12 instead of becoming 50. V503 is
  // refused before a probe, V504 is probed. A WiFi reply of WIFI is refused where WIFI_INC is
  // accepted. An extra row also needs a free address below.
  const WirelessCase cases[] = {
      {"_BX770RM", 50, "\"on\"", "", "mode base 40", 50, bt, {}},
      {"_BX770RM", 50, "\"off\"", "", "mode base 40", 50, bt, {}},
      {"_BX770RM",
       50,
       "\"on\" ",
       "",
       "wireless refused",
       12,
       bt,
       {{"Wireless", "[6]Communication error. Unavailable to download.", MsgIcon::Exclamation}}},
      {"_BX770RM",
       51,
       "\"on\"",
       "",
       "wireless refused",
       12,
       bt,
       {{"Wireless", "Unable to download WiFi firmware on Bluetooth.", MsgIcon::Stop}}},
      {"_NA19V504", 51, "", "WIFI_INC", "mode base 40", 51, wifi, {}},
      {"_XARV100", 0, "", "WIFI_INC", "mode base 40", 51, wifi, {}},
      {"_NA19V504",
       51,
       "",
       "WIFI",
       "refused",
       4,
       wifi,
       {{"Wireless", "[3]It is not supported by the current firmware version.", MsgIcon::Stop}}},
      {"_NA19V503",
       51,
       "",
       "WIFI_INC",
       "wireless refused",
       4,
       kIdentified,
       {{"Wireless", "[1]It is not supported by the current firmware version.", MsgIcon::Stop}}},
      {"_BX770V600",
       51,
       "",
       "WIFI_INC",
       "wireless refused",
       10,
       kIdentified,
       {{"Wireless", "[4]It is not supported by the current firmware version.", MsgIcon::Stop}}},
      // In recovery mode no probe goes out at all.
      {"_BX770RM_JOSKEWV",
       50,
       "\"on\"",
       "",
       "refused",
       12,
       kIdentified,
       {{"Wireless", "Not supported in recovery mode", MsgIcon::Exclamation}}},
  };
  int address = 105;  // to 114
  for (const WirelessCase& c : cases) {
    SCOPED_TRACE(c.token + " " + c.bluetooth + c.wifi);
    sim::PrinterProfile profile = Printer({0x20}, c.token);
    profile.bluetoothReply = Text(c.bluetooth);
    profile.wifiReply = Text(c.wifi);
    sim::PrinterSim& printer = OnTcp(address++, profile);
    host_.messages.clear();
    fileModel_ = c.fileModel;
    EXPECT_EQ(Answer(IdentifyPrinter(kWirelessModuleJob)), c.result);
    EXPECT_EQ(printerModel_, c.printerModel);
    // The last command may still be on its way when the query returns, so the test waits for the
    // expected number of bytes. The exact comparison after it catches wrong or additional bytes
    // that have arrived.
    EXPECT_TRUE(printer.WaitForBytes(c.sent.size(), 2s));
    EXPECT_EQ(printer.Received(), c.sent);
    EXPECT_EQ(Messages(), c.messages);
    EXPECT_EQ(link_.Close(), 1);
  }
}

TEST_F(Identify, BluetoothProbeSilenceOnSerialMeansAWifiModule) {
  // The Bluetooth probe gets no reply in either round. That is judged as a WiFi module being
  // fitted, so the WiFi file 51 is accepted and the Bluetooth file 50 is refused.
  for (int fileModel : {50, 51}) {
    OnSerial(Printer({0x20}, "_BX770RM"));
    host_.messages.clear();
    fileModel_ = fileModel;
    if (fileModel == 51) {
      EXPECT_EQ(Answer(IdentifyPrinter(kWirelessModuleJob)), "mode base 40");
      EXPECT_EQ(printerModel_, 51);
      EXPECT_THAT(Messages(), ::testing::IsEmpty());
    } else {
      EXPECT_EQ(Answer(IdentifyPrinter(kWirelessModuleJob)), "wireless refused");
      EXPECT_THAT(Messages(), ::testing::ElementsAre(Shown{
                                  "Wireless", "Unable to download Bluetooth firmware on WiFi.",
                                  MsgIcon::Stop}));
    }
  }
}

// The file's model and fmwModel_ agree, so what varies between the tests is the printer's answer
// and the length.
class MarkedIdentify : public Identify {
 protected:
  // A marked file of 20,012 bytes, as FILE OPEN read it.
  MarkedIdentify() {
    fileLength_ = 20'012;
    fileModel_ = 30;
    fmwModel_ = 30;
  }
};

// The printer recognises the marker query in both uses; the bytes passed in are its answer to the
// length announcement, which decides whether the image may start.
sim::PrinterProfile Marked(std::vector<uint8_t> lengthReply) {
  sim::PrinterProfile profile;
  profile.markerReply = Text("Qox");
  profile.lengthReply = std::move(lengthReply);
  return profile;
}

TEST_F(MarkedIdentify, FourByteAnswerStartsTheImageAndLeavesThePortOpen) {
  sim::PrinterSim& printer = OnTcp(97, Marked({1, 2, 3, 4}));
  EXPECT_EQ(Answer(IdentifyMarkedPrinter()), "marked accepted");
  EXPECT_EQ(printerModel_, 30);
  // The length sits in the last four bytes, lowest byte first: 0x20 0x4E is 0x4E20, or 20,000.
  // That is the file's 20,012 bytes less 12.
  const std::vector<uint8_t> announcement{0x1F, 0x1B, 0x1F, 0x00, 0x00, 0x01,
                                          0xF0, 0x01, 0x20, 0x4E, 0x00, 0x00};
  const auto sent = Concat(printer_wire::kMarkerQuery, announcement, printer_wire::kMarkerStart);
  EXPECT_TRUE(printer.WaitForBytes(sent.size(), 2s));
  EXPECT_EQ(printer.Received(), sent);
  EXPECT_THAT(Messages(), ::testing::IsEmpty());
  EXPECT_EQ(link_.Close(), 0) << "the image follows on the open port";
}

TEST_F(MarkedIdentify, OtherAnswersSendNoStartCommand) {
  sim::PrinterSim& printer = OnTcp(98, Marked({1, 2, 3}));
  EXPECT_EQ(Answer(IdentifyMarkedPrinter()), "refused");
  EXPECT_EQ(printerModel_, 0);
  // The marker query and the 12-byte announcement make 24 bytes. A start command would come after
  // them.
  ASSERT_TRUE(printer.WaitForBytes(24, 2s));
  // A byte of the test's own on the port the exchange left open: once it is in, so is all the
  // exchange sent before it.
  ASSERT_EQ(link_.Write("\xA5", 1), 1);
  ASSERT_TRUE(printer.WaitForBytes(25, 2s));
  EXPECT_EQ(printer.Received().size(), 25u) << "marker query and announcement only";
  EXPECT_EQ(printer.Received().back(), 0xA5);
  EXPECT_THAT(Messages(), ::testing::IsEmpty());
}

// The length announced is that of the bytes FILE OPEN read, which are the bytes that follow.
TEST_F(MarkedIdentify, AFileTooShortToAnnounceIsReportedAndAnnouncesNothing) {
  sim::PrinterSim& printer = OnTcp(99, Marked({1, 2, 3, 4}));
  // Shorter than the 12 bytes that are taken off the announced length, so there is no length to
  // announce. The printer has by then received the marker query and nothing more.
  fileLength_ = 11;
  EXPECT_EQ(Answer(IdentifyMarkedPrinter()), "refused");
  EXPECT_THAT(host_.messages, ::testing::SizeIs(1));
  EXPECT_TRUE(host_.messages.at(0).application);
  EXPECT_EQ(host_.messages.at(0).text, "File Open Failed.");
  EXPECT_EQ(printer.Received(), Concat(printer_wire::kMarkerQuery));
  EXPECT_EQ(link_.Close(), 1) << "nothing follows, so the port is closed";
}

TEST_F(Identify, FontCapabilityFamilyAndModeBase) {
  struct Case {
    std::string token;
    std::string result;
    int32_t family;
    int32_t boot;
    int printerModel;
    std::vector<Shown> messages;
  };
  // The family is expected apart from the result, because a refusal can still carry one: _ZULBIG5
  // has family 1, while the recovery token leaves the preset -1. That token also sets the boot
  // flag to 1.
  const Case cases[] = {
      {"_W66J_HAN", "mode base 101", 5, 0, 2, {}},
      {"_NA72", "mode base 101", 0, 0, 1, {}},
      {"_BX770RMKAN", "mode base 117", 4, 0, 12, {}},
      {"_P317_S27QRTV104",
       "refused",
       -1,
       1,
       1,
       {{"FONT", "Not supported in recovery mode", MsgIcon::Exclamation}}},
      {"_ZULBIG5",
       "refused",
       1,
       0,
       17,
       {{"FONT", "Communication error. Unavailable to download.", MsgIcon::Exclamation}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    // Each round replaces the pseudo-terminal behind COM2, so these cases need no addresses of
    // their own.
    OnSerial(Printer({0x20}, c.token));
    host_.messages.clear();
    // Reset for each case, since a query without a family does not write it and the value of the
    // case before would remain.
    family_ = -1;
    boot_ = -1;
    EXPECT_EQ(Answer(QueryFontCapability()), c.result);
    EXPECT_EQ(family_, c.family);
    EXPECT_EQ(boot_, c.boot);
    EXPECT_EQ(printerModel_, c.printerModel);
    EXPECT_EQ(Messages(), c.messages);
  }
}

}  // namespace
