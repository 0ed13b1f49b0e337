#include "printer/model_rules.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "printer/model_token.h"

namespace {

using identification::MarkedAccepted;
using identification::ModeBase;
using identification::RecoveryMode;
using identification::Refused;
using identification::WirelessRefused;

constexpr int kNoStep = -1;

// One step of a printer-side scan. A step with a condition runs only when step `after` found its
// text; one with versionBelow hits only when the token's version number is below it.
struct ScanStep {
  constexpr ScanStep(std::string_view t, int c, int a = kNoStep, int v = 0)
      : text(t), code(c), after(a), versionBelow(v) {}
  std::string_view text;
  int code;
  int after;
  int versionBelow;
};

bool Holds(std::string_view token, std::string_view text) {
  return token.find(text) != std::string_view::npos;
}

// The last hit wins, so the order of the table is the order of precedence.
template <size_t N>
int Scan(std::string_view token, const std::array<ScanStep, N>& steps) {
  std::array<bool, N> found{};
  int code = 0;
  for (size_t i = 0; i < N; ++i) {
    const ScanStep& step = steps[i];
    if (step.after != kNoStep && !found[static_cast<size_t>(step.after)]) continue;
    found[i] = Holds(token, step.text);
    if (found[i] && step.versionBelow != 0) found[i] = VersionNumber(token) < step.versionBelow;
    if (found[i]) code = step.code;
  }
  return code;
}

// Step indices are named where a later step depends on them.
constexpr int kFirmwareM31 = 1;
constexpr int kFirmwareBx770 = 12;
constexpr std::array<ScanStep, 25> kFirmwareScan{{
    {"_NA72", 1},
    {"_M31", 1},
    {"QZ", 3, kFirmwareM31},
    {"_P508", 1},
    {"_W66J", 2},
    {"_W66Y", 25},
    {"_NA19", 4},
    {"_GXZH", 1},
    {"_P317", 1},
    {"_D44JKLWV5", 1},
    {"_D44JKLW2V5", 1},
    {"_NA72", 24},
    {"_BX770", 10},
    {"JD", 11, kFirmwareBx770},
    {"RM", 12, kFirmwareBx770},
    {"_NAQ", 15},
    {"_BY615", 16},
    {"_ZUL", 17},
    {"_YIC", 18},
    {"_QEW", 19},
    {"_HJN382", 20},
    {"_XAR", 22},
    {"_UPO", 21},
    {"_CEW58", 23},
    {"_LIM9", 47},
}};

// The font query knows no second _NA72 step and no _LIM9, and drops an old firmware of code 3.
constexpr int kFontM31 = 1;
constexpr int kFontM31Qz = 2;
constexpr int kFontBx770 = 12;
constexpr std::array<ScanStep, 24> kFontScan{{
    {"_NA72", 1},           {"_M31", 1},
    {"QZ", 3, kFontM31},    {"V", 0, kFontM31Qz, 518},
    {"_P508", 1},           {"_W66J", 2},
    {"_W66Y", 25},          {"_NA19", 4},
    {"_GXZH", 1},           {"_P317", 1},
    {"_D44JKLWV5", 1},      {"_D44JKLW2V5", 1},
    {"_BX770", 10},         {"JD", 11, kFontBx770},
    {"RM", 12, kFontBx770}, {"_NAQ", 15},
    {"_BY615", 16},         {"_ZUL", 17},
    {"_YIC", 18},           {"_QEW", 19},
    {"_HJN382", 20},        {"_XAR", 22},
    {"_UPO", 21},           {"_CEW58", 23},
}};

bool OneOf(int value, std::initializer_list<int> set) {
  return std::find(set.begin(), set.end(), value) != set.end();
}

bool Equals(std::span<const uint8_t> reply, std::string_view text) {
  return std::equal(reply.begin(), reply.end(), text.begin(), text.end(),
                    [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); });
}

bool IsMarkedModel(int code) {
  return code == 30 || code == 31;
}

}  // namespace

int PrinterModelFromToken(std::string_view token) {
  return Scan(token, kFirmwareScan);
}

int FontPrinterModelFromToken(std::string_view token) {
  return Scan(token, kFontScan);
}

bool IsRecoveryToken(std::string_view token) {
  return Holds(token, "_S27QRTV104") || Holds(token, "_S27QRTV106") || Holds(token, "_JOSKEWV");
}

std::optional<int32_t> FirmwareModeBase(int fileModel) {
  const auto row = std::find_if(kFirmwareModeBases.begin(), kFirmwareModeBases.end(),
                                [fileModel](const auto& r) { return r.fileModel == fileModel; });
  if (row == kFirmwareModeBases.end()) return std::nullopt;
  return row->base;
}

Verdict FirmwareVerdict(int fileModel, int printerModel, int bootFlag, bool rm52Seen) {
  const int f = fileModel;
  const int p = printerModel;
  if (const std::optional<int32_t> base = FirmwareModeBase(f); base && p == f)
    return {ModeBase{*base}};
  if (rm52Seen && p == 10) return {ModeBase{kFirmwareBaseSecondGroup}};
  // A file for the newer printer must not go to the older one, even in recovery mode.
  if (f == 24 && p == 1) return {Refused{Refusal::ProceedInRecoveryMode}};
  if (f == 1 && p == 24) return {ModeBase{kFirmwareBaseFirstGroup}};
  if (bootFlag == 1) return {RecoveryMode{}};
  return {Refused{Refusal::FirmwareModelMismatch}};
}

std::optional<ImagePart> FirmwareImagePart(int fileModel, size_t fileLength) {
  constexpr size_t kSmallImage = 0x50000;
  constexpr size_t kLargeImage = 0x78000;
  constexpr size_t kOffsetOfCode23 = 0x20000;
  const int f = fileModel;
  if (OneOf(f, {1, 2, 3, 4})) return ImagePart{0, kSmallImage};
  if (OneOf(f, {10, 11, 12, 15, 16, 17, 18, 19, 20, 21, 22, 24, 25, 47})) {
    return ImagePart{0, kLargeImage};
  }
  // A file that ends at or before the offset holds no image: refused, rather than sending an
  // empty or negative stretch.
  if (f == 23) {
    if (fileLength <= kOffsetOfCode23) return std::nullopt;
    return ImagePart{kOffsetOfCode23, fileLength - kOffsetOfCode23};
  }
  if (IsMarkedModel(f)) return ImagePart{0, fileLength};
  return std::nullopt;
}

WirelessPlan PlanWireless(int printerModel, int bootFlag, std::string_view token) {
  if (bootFlag == 1) return {WirelessProbe::None, {Refused{Refusal::WirelessRecoveryMode}}};
  if (printerModel == 12) return {WirelessProbe::BluetoothState, {}};
  if (OneOf(printerModel, {1, 4, 22})) {
    const std::optional<int> version = VersionNumber(token);
    if (!version) return {WirelessProbe::None, {WirelessRefused{Refusal::WirelessNoVersion}}};
    if (*version < 504 && printerModel != 22) {
      return {WirelessProbe::None, {WirelessRefused{Refusal::WirelessVersionTooOld}}};
    }
    return {WirelessProbe::WifiModule, {}};
  }
  return {WirelessProbe::None, {WirelessRefused{Refusal::WirelessPrinterUnsupported}}};
}

Verdict BluetoothStateVerdict(int fileModel, int32_t count, std::span<const uint8_t> reply) {
  // A WiFi module does not know the Bluetooth probe and stays silent.
  if (count == 0 && fileModel == kBluetoothModule) {
    return {WirelessRefused{Refusal::BluetoothFileOnWifi}};
  }
  if (count == 0 && fileModel == kWifiModule) return {ModeBase{kWirelessModeBase}, kWifiModule};
  if (count > 0 && fileModel == kWifiModule) {
    return {WirelessRefused{Refusal::WifiFileOnBluetooth}};
  }
  if (count > 0 && fileModel == kBluetoothModule) {
    if (Equals(reply, "\"on\"") || Equals(reply, "\"off\"")) {
      return {ModeBase{kWirelessModeBase}, kBluetoothModule};
    }
    return {WirelessRefused{Refusal::BluetoothStateUnexpected}};
  }
  return {Refused{}};
}

Verdict WifiModuleVerdict(std::span<const uint8_t> reply) {
  if (Equals(reply, "WIFI_INC")) return {ModeBase{kWirelessModeBase}, kWifiModule};
  return {Refused{Refusal::WifiModuleNotFound}};
}

int FontFamily(std::string_view token, int printerModel) {
  int family = 0;
  if (Holds(token, "BIG5")) family = 1;
  if (Holds(token, "GB23")) family = 2;
  if (Holds(token, "GB+KR")) family = 8;
  if (Holds(token, "HAN")) {
    if (printerModel == 2) {
      family = 5;
    } else if (printerModel == 3) {
      family = 6;
    } else {
      family = Holds(token, "HAN2") ? 6 : 3;
    }
  }
  if (Holds(token, "HANII")) family = 7;
  if (Holds(token, "HAN3")) family = 9;
  if (Holds(token, "HANU")) family = 5;
  if (Holds(token, "KAN")) family = 4;
  // Printers of code 18 take the second Korean image only from version 104 on.
  if (printerModel == 18 && Holds(token, "HAN")) {
    const std::optional<int> version = VersionNumber(token);
    family = version && *version >= 104 ? 6 : 0;
  }
  return family;
}

Verdict FontVerdict(int printerModel, int fileModel) {
  // The code-4 test reads the file's code: a printer of code 4 takes fonts only after its own
  // firmware file has been chosen.
  if (OneOf(printerModel, {1, 2, 3, 25}) || fileModel == 4) return {ModeBase{kFontBaseFirstGroup}};
  if (OneOf(printerModel, {10, 11, 12, 15, 16, 18, 22})) return {ModeBase{kFontBaseSecondGroup}};
  return {Refused{Refusal::FontPrinterUnsupported}};
}

FontPlan PlanFont(std::string_view token, int printerModel, int bootFlag, int fileModel) {
  if (bootFlag == 1) return {{Refused{Refusal::FontRecoveryMode}}, std::nullopt};
  return {FontVerdict(printerModel, fileModel), FontFamily(token, printerModel)};
}

Verdict MarkedVerdict(int32_t jobKind, bool started, int fileModel, int fmwModel) {
  // The printer names no model in this protocol: taking the announcement is its yes to the file.
  std::optional<int> printerModel;
  if (started && fileModel == fmwModel && IsMarkedModel(fileModel)) printerModel = fileModel;
  if (jobKind == kFirmwareJob && printerModel == fileModel && IsMarkedModel(fileModel)) {
    return {MarkedAccepted{}, printerModel};
  }
  return {Refused{}, printerModel};
}
