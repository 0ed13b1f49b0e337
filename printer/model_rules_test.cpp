/*
 * Runs tables of tokens, codes and replies through the printer rules and compares the results with
 * expected values written out by hand. One test walks a whole range of codes through the model
 * table; the others pin the order of the tests inside a rule, exact matches and the values on
 * either side of a limit. The rules are plain functions, so no printer or link is started and no
 * test depends on another. The checks are EXPECT ones, so a failing row does not hide the rows
 * after it.
 */
#include "printer/model_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "printer/model_token.h"

using identification::MarkedAccepted;
using identification::ModeBase;
using identification::RecoveryMode;
using identification::Refused;
using identification::WirelessRefused;

namespace {

// The reply functions take a span, which owns nothing. The vector returned here lives until the
// end of the full expression, long enough for a call that uses it as an argument, but a span kept
// from it would dangle.
std::vector<uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

// Each token goes through both scans, and the two columns differ where a step belongs to one of
// them only: "_LIM9" is 47 for the firmware scan and unknown to the font scan.
TEST(PrinterScans, LastHitWinsAndFollowUpsNeedTheirTag) {
  struct Case {
    std::string token;
    int firmware;
    int font;
  };
  // Tokens with several tags pin the order of the table. "_BX770JDRM" hits 10, then 11, then 12
  // and ends as 12; "_NA19_UPO" hits 4, then 21. Moving a step in the table can change these rows
  // while those with a single tag still pass.
  const Case cases[] = {
      {"", 0, 0},
      {"_LIM9", 47, 0},
      // The font scan has no second _NA72 step.
      {"_NA72", 24, 1},
      {"_M31", 1, 1},
      {"_M31QZ", 3, 3},
      {"QZ_P508", 1, 1},  // a follow-up without its tag does nothing
      {"_W66J", 2, 2},
      {"_W66Y", 25, 25},
      {"_NA19", 4, 4},
      {"_GXZH", 1, 1},
      {"_P317", 1, 1},
      {"_D44JKLWV5", 1, 1},
      {"_D44JKLW2V5", 1, 1},
      {"_BX770", 10, 10},
      {"_BX770JD", 11, 11},
      {"_BX770RM", 12, 12},
      {"_BX770JDRM", 12, 12},  // the second follow-up runs last
      {"RM_BX770", 12, 12},    // follow-ups are searched anywhere in the token
      {"_NAQ", 15, 15},
      {"_BY615", 16, 16},
      {"_ZUL", 17, 17},
      {"_YIC", 18, 18},
      {"_QEW", 19, 19},
      {"_HJN382", 20, 20},
      {"_XAR", 22, 22},
      {"_UPO", 21, 21},
      {"_CEW58", 23, 23},
      {"_NA19_UPO", 21, 21},
      // Old firmware of code 3 takes no fonts; without a version it stays 3.
      {"_M31QZV517", 3, 0},
      {"_M31QZV518", 3, 3},
      {"_M31QZ", 3, 3},
      {"_m31qz", 0, 0},  // tags are case-sensitive
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PrinterModelFromToken(c.token), c.firmware) << c.token;
    EXPECT_EQ(FontPrinterModelFromToken(c.token), c.font) << c.token;
  }
}

// Every code, and codes near them that mean nothing, through every rule that reads the model
// table, against the rules' facts written out as lists: a row typed wrong shows here.
TEST(ModelTable, EveryCodeKeepsItsFacts) {
  // The bases are plain numbers and not the named constants, so a changed constant shows here as
  // well as a changed row. A new model needs an entry in each list that applies to it.
  const std::map<int, int> firmwareBases{{1, 100},  {2, 100},  {3, 100},  {4, 100},  {24, 100},
                                         {25, 100}, {10, 116}, {11, 116}, {12, 116}, {15, 116},
                                         {16, 116}, {17, 116}, {18, 116}, {19, 116}, {20, 116},
                                         {22, 116}, {21, 132}, {23, 148}, {47, 164}};
  const std::set<int> smallImage{1, 2, 3, 4};
  const std::set<int> largeImage{10, 11, 12, 15, 16, 17, 18, 19, 20, 21, 22, 24, 25, 47};
  const std::set<int> marked{30, 31};
  const std::map<int, int> fontBases{{1, 101},  {2, 101},  {3, 101},  {25, 101},
                                     {10, 117}, {11, 117}, {12, 117}, {15, 117},
                                     {16, 117}, {18, 117}, {22, 117}};
  const std::set<int> wifiFrom504{1, 4};
  // 0x80000 bytes, longer than the largest fixed stretch and well past the offset of code 23, so
  // no code is refused for a short file.
  constexpr size_t kFile = 524'288;
  // Covers a negative code, zero, the gaps between the models, the module codes 50 and 51, and
  // codes past the last one listed.
  for (int code = -1; code <= 64; ++code) {
    const auto base = firmwareBases.find(code);
    // The second arm names the optional type because nullopt and a plain number have no common
    // type.
    EXPECT_EQ(FirmwareModeBase(code),
              base == firmwareBases.end() ? std::nullopt : std::optional<int32_t>(base->second))
        << code;

    // Stays empty for a code in none of the lists, which makes a refusal the expected answer for
    // it.
    std::optional<ImagePart> part;
    if (smallImage.contains(code)) part = ImagePart{0, 0x50000};
    if (largeImage.contains(code)) part = ImagePart{0, 0x78000};
    if (code == 23) part = ImagePart{0x20000, kFile - 0x20000};
    if (marked.contains(code)) part = ImagePart{0, kFile};
    EXPECT_EQ(FirmwareImagePart(code, kFile), part) << code;

    const auto font = fontBases.find(code);
    const Verdict fontVerdict = font == fontBases.end()
                                    ? Verdict{Refused{Refusal::FontPrinterUnsupported}}
                                    : Verdict{ModeBase{font->second}};
    // File code 0 keeps the exception for file code 4 out of the way, so printer code 4 is
    // expected to be refused here.
    EXPECT_EQ(FontVerdict(code, 0), fontVerdict) << code;

    // What a printer with version 504 should be asked. That version meets the demand of codes 1
    // and 4, and code 22 accepts any number.
    WirelessProbe newFirmware = WirelessProbe::None;
    if (code == 12) newFirmware = WirelessProbe::BluetoothState;
    if (wifiFrom504.contains(code) || code == 22) newFirmware = WirelessProbe::WifiModule;
    EXPECT_EQ(PlanWireless(code, 0, "V504").probe, newFirmware) << code;
    // One version below the limit: codes 1 and 4 must now be refused, and the probe of every other
    // code must stay the same.
    const WirelessPlan old = PlanWireless(code, 0, "V503");
    if (wifiFrom504.contains(code)) {
      EXPECT_EQ(old.verdict, (Verdict{WirelessRefused{Refusal::WirelessVersionTooOld}})) << code;
    } else {
      EXPECT_EQ(old.probe, newFirmware) << code;
    }

    EXPECT_EQ(IsModuleModel(code), code == 50 || code == 51) << code;
    // Printer codes must give an empty name, not that of a module.
    EXPECT_EQ(ModuleName(code), code == 50 ? "Bluetooth" : code == 51 ? "WiFi" : "") << code;
  }
}

// The tags may follow other text, as in "_P317_JOSKEWV", but they must be complete: "_S27QRTV105"
// has another version and "_JOSKEW" lacks its last letter.
TEST(PrinterScans, RecoveryTags) {
  for (const char* token : {"_S27QRTV104", "x_S27QRTV106", "_P317_JOSKEWV"}) {
    EXPECT_TRUE(IsRecoveryToken(token)) << token;
  }
  for (const char* token : {"_S27QRTV105", "_JOSKEW", "", "_P317"}) {
    EXPECT_FALSE(IsRecoveryToken(token)) << token;
  }
}

// A reply that is no model token (line noise around a real token, a terminal control inside it)
// names no model, no font model, no recovery mode and no version, for every command alike: the
// firmware dry run once took the first of these for model code 2 while identify refused it.
TEST(PrinterScans, AReplyThatIsNoModelTokenNamesNothing) {
  using namespace std::string_literals;
  // The s suffix keeps the whole length. Without it, the token with a zero byte would end at
  // "_W66J", a good token of code 2, and the test would check something else.
  for (const std::string& token : {"_W66J_HANV520\x1b]0;P"s, "_S27QRTV104\x07"s, "_YICHANV104\x7f"s,
                                   "\xff_P508V504"s, "_W66J\0V520"s}) {
    SCOPED_TRACE(token);
    EXPECT_FALSE(IsModelToken(token));
    EXPECT_EQ(PrinterModelFromToken(token), 0);
    EXPECT_EQ(FontPrinterModelFromToken(token), 0);
    EXPECT_FALSE(IsRecoveryToken(token));
    EXPECT_EQ(VersionNumber(token), std::nullopt);
  }
  // The counterpart: the first token without its control sequence names code 2, so the zeros above
  // come from the added bytes and not from an unknown tag.
  EXPECT_EQ(PrinterModelFromToken("_W66J_HANV520"), 2);
}

TEST(FirmwareRules, ModeBasesRefusalsAndRecovery) {
  struct Case {
    int file;
    int printer;
    int boot;
    bool rm52;
    Verdict expected;
  };
  // Some rows work in pairs. File 24 on printer 1 is refused with boot 0 and with boot 1, so that
  // refusal must precede the recovery branch. File 12 on printer 10 passes only with rm52 set.
  // Codes 0 and 30 match themselves and are still refused, because neither has a mode base.
  const Case cases[] = {
      {2, 2, 0, false, {ModeBase{100}}},
      {1, 1, 0, false, {ModeBase{100}}},
      {3, 3, 0, false, {ModeBase{100}}},
      {4, 4, 0, false, {ModeBase{100}}},
      {25, 25, 0, false, {ModeBase{100}}},
      {10, 10, 0, false, {ModeBase{116}}},
      {11, 11, 0, false, {ModeBase{116}}},
      {22, 22, 0, false, {ModeBase{116}}},
      {21, 21, 0, false, {ModeBase{132}}},
      {23, 23, 0, false, {ModeBase{148}}},
      {47, 47, 0, false, {ModeBase{164}}},
      {24, 24, 0, false, {ModeBase{100}}},
      {1, 24, 0, false, {ModeBase{100}}},
      {24, 1, 0, false, {Refused{Refusal::ProceedInRecoveryMode}}},
      {24, 1, 1, false, {Refused{Refusal::ProceedInRecoveryMode}}},
      {12, 10, 0, false, {Refused{Refusal::FirmwareModelMismatch}}},
      {12, 10, 0, true, {ModeBase{116}}},
      {0, 10, 0, true, {ModeBase{116}}},
      {0, 1, 1, false, {RecoveryMode{}}},
      {0, 1, 0, false, {Refused{Refusal::FirmwareModelMismatch}}},
      {0, 0, 0, false, {Refused{Refusal::FirmwareModelMismatch}}},
      {30, 30, 0, false, {Refused{Refusal::FirmwareModelMismatch}}},
      {2, 3, 0, false, {Refused{Refusal::FirmwareModelMismatch}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirmwareVerdict(c.file, c.printer, c.boot, c.rm52), c.expected)
        << "file " << c.file << " printer " << c.printer << " boot " << c.boot;
  }
}

TEST(FirmwareRules, TokensFromTheFieldThroughScanAndRules) {
  // File code 0 (no tags) and a printer in recovery mode goes on in the recovery branch.
  const std::string recovering = "_JOSKEWV";
  // Code 0 has no mode base, so the match of equal codes cannot answer before the recovery flag
  // does, whatever code the scan gives.
  EXPECT_EQ(FirmwareVerdict(0, PrinterModelFromToken(recovering), 1, false).result,
            Identification{RecoveryMode{}});
  // A file of code 24 on a printer of code 1 in recovery mode is still refused.
  const std::string old = "_P317_JOSKEWV";
  // The bool from IsRecoveryToken converts to 1, the value the rule compares its boot flag with.
  EXPECT_EQ(FirmwareVerdict(24, PrinterModelFromToken(old), IsRecoveryToken(old), false),
            (Verdict{Refused{Refusal::ProceedInRecoveryMode}}));
}

TEST(WirelessRules, WhichProbeRunsOrWhyNone) {
  struct Case {
    int printer;
    int boot;
    std::string token;
    WirelessProbe probe;
    Verdict verdict;
  };
  // The rows with boot 1 use printers that would otherwise get a probe or a version check, which
  // shows that recovery mode is tested first. Versions 503 and 504 stand on either side of the
  // limit for code 4, while code 22 passes with 100 and fails only without a version.
  const Case cases[] = {
      {12, 1, "_BX770RM_JOSKEWV", WirelessProbe::None, {Refused{Refusal::WirelessRecoveryMode}}},
      {1, 1, "_P508V600_JOSKEWV", WirelessProbe::None, {Refused{Refusal::WirelessRecoveryMode}}},
      {12, 0, "_BX770RM", WirelessProbe::BluetoothState, {}},
      {4, 0, "_NA19V503", WirelessProbe::None, {WirelessRefused{Refusal::WirelessVersionTooOld}}},
      {4, 0, "_NA19V504", WirelessProbe::WifiModule, {}},
      {1, 0, "_P508", WirelessProbe::None, {WirelessRefused{Refusal::WirelessNoVersion}}},
      {22, 0, "_XARV100", WirelessProbe::WifiModule, {}},
      {22, 0, "_XAR", WirelessProbe::None, {WirelessRefused{Refusal::WirelessNoVersion}}},
      {10,
       0,
       "_BX770V600",
       WirelessProbe::None,
       {WirelessRefused{Refusal::WirelessPrinterUnsupported}}},
      {0, 0, "", WirelessProbe::None, {WirelessRefused{Refusal::WirelessPrinterUnsupported}}},
  };
  for (const Case& c : cases) {
    const WirelessPlan plan = PlanWireless(c.printer, c.boot, c.token);
    EXPECT_EQ(plan.probe, c.probe) << c.token;
    // With a probe named, the verdict is not yet a decision, so it is compared only when there is
    // none.
    if (c.probe == WirelessProbe::None) {
      EXPECT_EQ(plan.verdict, c.verdict) << c.token;
    }
  }
}

TEST(WirelessRules, BluetoothStateReplies) {
  struct Case {
    int file;
    int32_t count;
    std::string reply;
    Verdict expected;
  };
  // The count is a column of its own because the rule takes the read's return value apart from the
  // bytes. With -1, even a Bluetooth file gets the refusal without a reason. A blank after the
  // closing quotation mark, or that mark missing, makes the state unexpected.
  const Case cases[] = {
      {50, 4, "\"on\"", {ModeBase{40}, 50}},
      {50, 5, "\"off\"", {ModeBase{40}, 50}},
      {50, 5, "\"on\" ", {WirelessRefused{Refusal::BluetoothStateUnexpected}}},
      {50, 3, "\"on", {WirelessRefused{Refusal::BluetoothStateUnexpected}}},
      {50, 0, "", {WirelessRefused{Refusal::BluetoothFileOnWifi}}},
      {51, 0, "", {ModeBase{40}, 51}},
      {51, 4, "\"on\"", {WirelessRefused{Refusal::WifiFileOnBluetooth}}},
      {0, 0, "", {Refused{}}},
      {47, 4, "\"on\"", {Refused{}}},
      {50, -1, "", {Refused{}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BluetoothStateVerdict(c.file, c.count, Bytes(c.reply)), c.expected)
        << c.file << " " << c.count << " " << c.reply;
  }
}

TEST(WirelessRules, WifiModuleReplyMustBeExactlyTheName) {
  EXPECT_EQ(WifiModuleVerdict(Bytes("WIFI_INC")), (Verdict{ModeBase{40}, 51}));
  // One letter short, the wrong case and one blank too many: the reply is neither trimmed nor
  // folded.
  for (const char* reply : {"", "WIFI_IN", "wifi_inc", "WIFI_INC "}) {
    EXPECT_EQ(WifiModuleVerdict(Bytes(reply)), (Verdict{Refused{Refusal::WifiModuleNotFound}}))
        << reply;
  }
}

TEST(FontRules, FamilyByTagOrder) {
  struct Case {
    std::string token;
    int printer;
    int family;
  };
  // Plain "HAN" depends on the printer: 5 for code 2, 6 for code 3, 3 for code 1. "HANUKAN" is set
  // to 3, then 5, then 4, so the last test wins. For code 18 the version decides between 0 and 6
  // once "HAN" is present; "_YICBIG5" has no "HAN" and keeps 1.
  const Case cases[] = {
      {"_W66J_HAN", 2, 5},
      {"_P508HAN2", 1, 6},
      {"_P508HAN", 1, 3},
      {"_M31QZHAN", 3, 6},
      {"HAN3", 1, 9},
      {"HANUKAN", 1, 4},
      {"HANII", 1, 7},
      {"BIG5", 1, 1},
      {"GB23", 1, 2},
      {"GB+KR", 1, 8},
      {"GB23GB+KR", 1, 8},
      {"HANU", 1, 5},
      {"_YICHANV103", 18, 0},
      {"_YICHANV104", 18, 6},
      {"_YICHAN", 18, 0},
      {"_YICBIG5", 18, 1},
      {"", 1, 0},
      {"_YICHAN3V200", 18, 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FontFamily(c.token, c.printer), c.family) << c.token << " on " << c.printer;
  }
}

TEST(FontRules, ModeBaseByPrinterCode) {
  for (int printer : {1, 2, 3, 25}) EXPECT_EQ(FontVerdict(printer, 0), (Verdict{ModeBase{101}}));
  for (int printer : {10, 11, 12, 15, 16, 18, 22})
    EXPECT_EQ(FontVerdict(printer, 0), (Verdict{ModeBase{117}}));
  // All of these but 0 have a firmware mode base, so having one says nothing about fonts. Code 4
  // is in the list because the file's code is 0 here.
  for (int printer : {0, 4, 17, 19, 20, 21, 23, 24, 47}) {
    EXPECT_EQ(FontVerdict(printer, 0), (Verdict{Refused{Refusal::FontPrinterUnsupported}}))
        << printer;
  }
  // A printer of code 4 passes only on the firmware file's code.
  EXPECT_EQ(FontVerdict(4, 4), (Verdict{ModeBase{101}}));
  // The file's code is tested before the printer's row, so code 17, refused above, gets base 101.
  EXPECT_EQ(FontVerdict(17, 4), (Verdict{ModeBase{101}}));
}

TEST(FontRules, NothingIsChosenInRecoveryMode) {
  struct Case {
    std::string token;
    int printer;
    int boot;
    FontPlan expected;
  };
  // The recovery row expects no family at all, not family 0, although its printer code 1 would
  // take fonts otherwise.
  const Case cases[] = {
      {"_P317_S27QRTV104", 1, 1, {{Refused{Refusal::FontRecoveryMode}}, std::nullopt}},
      {"_W66J_HAN", 2, 0, {{ModeBase{101}}, 5}},
      // A refused printer still gets its family: the job does not read it then.
      {"_ZULBIG5", 17, 0, {{Refused{Refusal::FontPrinterUnsupported}}, 1}},
  };
  for (const Case& c : cases) {
    // Compares the verdict and the family together, through the defaulted operator of FontPlan.
    EXPECT_EQ(PlanFont(c.token, c.printer, c.boot, 0), c.expected) << c.token;
  }
}

// The family letter in either case opens a ".fmw" file; the head gives its code only with the rest
// of its letters as written.
TEST(FirmwareNameRule, EndingFamilyAndHead) {
  struct Case {
    const char* name;
    bool accepted;
    std::optional<int> model;
  };
  // nullopt and 0 are different results: "BX551.fmw" is of a known family and leaves the code
  // alone, while "zx550.fmw" is of none and clears it. "image.bin " fails because its last three
  // characters are "in ", and "in" is too short to have an ending.
  const Case cases[] = {
      {"image.bin", true, std::nullopt}, {"IMAGE.BIN", true, std::nullopt},
      {"BX550.fmw", true, 30},           {"bX550R.FMW", true, 30},
      {"BX551.fmw", true, std::nullopt}, {"B.fmw", true, std::nullopt},
      {"hV340.fmw", true, 31},           {"Hv340.fmw", true, std::nullopt},
      {"zx550.fmw", false, 0},           {"image.bin ", false, std::nullopt},
      {"in", false, std::nullopt},       {"BX550.txt", false, std::nullopt},
  };
  for (const Case& c : cases) {
    const FirmwareName rule = FirmwareNameRule(c.name);
    EXPECT_EQ(rule.accepted, c.accepted) << c.name;
    EXPECT_EQ(rule.model, c.model) << c.name;
  }
}

TEST(MarkedRules, OnlyAStartedMarkedModelIsTakenAndOnlyTheFirmwareJobGoesOn) {
  struct Case {
    int32_t jobKind;
    bool started;
    int file;
    int fmw;
    Verdict expected;
  };
  // Each refused row breaks one condition: the exchange did not start, the name's code differs
  // from the file's, or the code is not a marked one. The font row is refused as well but must
  // still carry printer model 31.
  const Case cases[] = {
      {kFirmwareJob, true, 30, 30, {MarkedAccepted{}, 30}},
      {kFirmwareJob, true, 31, 31, {MarkedAccepted{}, 31}},
      {kFirmwareJob, false, 30, 30, {Refused{}}},
      {kFirmwareJob, true, 30, 0, {Refused{}}},
      {kFirmwareJob, true, 2, 2, {Refused{}}},
      {kFontJob, true, 31, 31, {Refused{}, 31}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MarkedVerdict(c.jobKind, c.started, c.file, c.fmw), c.expected)
        << "job " << c.jobKind << " started " << c.started << " file " << c.file;
  }
}

}  // namespace

TEST(FirmwareImagePart, StretchByFileCode) {
  // For code 23 the limit is tested byte by byte: 131,073 bytes leave a stretch of 1, while
  // 131,072 leave nothing and give nullopt. The fixed stretches are 327,680 and 491,520 bytes, and
  // a marked file goes whole, even at 7 bytes. Code 0 and module code 50 have no firmware image.
  const struct {
    int model;
    size_t length;
    std::optional<ImagePart> part;
  } cases[] = {
      {2, 524'288, ImagePart{0, 327'680}},
      {12, 524'288, ImagePart{0, 491'520}},
      {47, 524'288, ImagePart{0, 491'520}},
      {23, 524'288, ImagePart{131'072, 393'216}},
      {23, 131'073, ImagePart{131'072, 1}},
      {23, 131'072, std::nullopt},
      {23, 100, std::nullopt},
      {30, 20'012, ImagePart{0, 20'012}},
      {31, 7, ImagePart{0, 7}},
      {0, 524'288, std::nullopt},
      {50, 524'288, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(FirmwareImagePart(c.model, c.length), c.part) << c.model;
}
