/*
 * Turns a printer's model token and the chosen file's code into decisions. A scan first gives the
 * model code; that code, the file's code and the recovery flag then go through the firmware,
 * wireless or font rules, while the marked rule works from the file alone. Facts that hold per
 * model come from the table rows, so the functions here keep the order of the tests and the
 * exceptions. Nothing is remembered between calls. In the verdicts the first matching test
 * answers, whereas in the scans and the font family a later hit overwrites an earlier one.
 */
#include "printer/model_rules.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "printer/model_token.h"
#include "util/text.h"

namespace {

using identification::MarkedAccepted;
using identification::ModeBase;
using identification::RecoveryMode;
using identification::Refused;
using identification::WirelessRefused;

// Case-sensitive, and the text may stand anywhere: "RM_BX770" holds both "RM" and "_BX770".
bool Holds(std::string_view token, std::string_view text) {
  return token.find(text) != std::string_view::npos;
}

// The two printer-side scans: the firmware and wireless jobs' and the font query's own variant.
enum class ScanKind : uint8_t { Firmware, Font };

// Steps marked for one scan only are what make the two scans differ: "_NA72" gives 24 to the
// firmware scan and 1 to the font scan.
constexpr bool In(const TokenStep& step, ScanKind kind) {
  return step.scans == TokenScans::Both ||
         step.scans ==
             (kind == ScanKind::Firmware ? TokenScans::FirmwareOnly : TokenScans::FontOnly);
}

// The last hit wins, so the order of the table is the order of precedence.
int Scan(std::string_view token, ScanKind kind) {
  // Noise gives 0, the same answer as a clean token without a known tag.
  if (!IsModelToken(token)) return 0;
  // Indexed like kTokenScan itself, so a follow-up must stand after the step its onlyAfter names;
  // placed before it, it would read false and never run.
  std::array<bool, kTokenScan.size()> found{};
  int code = 0;
  for (size_t i = 0; i < kTokenScan.size(); ++i) {
    const TokenStep& step = kTokenScan[i];
    if (!In(step, kind)) continue;
    // Without this, "QZ" in "QZ_P508" would turn a printer of code 1 into code 3.
    if (step.onlyAfter && !found[*step.onlyAfter]) continue;
    found[i] = Holds(token, step.text);
    if (found[i] && step.versionBelow != 0) found[i] = VersionNumber(token) < step.versionBelow;
    if (found[i]) code = step.model;
  }
  return code;
}

// The four-iterator form compares the lengths too, so neither a prefix nor a trailing byte passes.
bool Equals(std::span<const uint8_t> reply, std::string_view text) {
  return std::equal(reply.begin(), reply.end(), text.begin(), text.end(),
                    [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); });
}

// A code without a row answers like a row without an image, which spares the callers a null test.
ImageStretch ImageOf(int fileModel) {
  const ModelRow* row = ModelRowOf(fileModel);
  return row != nullptr ? row->image : ImageStretch::NoImage;
}

// Being marked follows from the row's image stretch alone; there is no separate list of marked
// codes to keep in step.
bool IsMarkedModel(int code) {
  return ImageOf(code) == ImageStretch::Marked;
}

}  // namespace

int PrinterModelFromToken(std::string_view token) {
  return Scan(token, ScanKind::Firmware);
}

int FontPrinterModelFromToken(std::string_view token) {
  return Scan(token, ScanKind::Font);
}

// The token test comes first, so a recovery tag inside line noise does not count. The digits
// belong to the tags: "_S27QRTV105" is no recovery token.
bool IsRecoveryToken(std::string_view token) {
  return IsModelToken(token) &&
         (Holds(token, "_S27QRTV104") || Holds(token, "_S27QRTV106") || Holds(token, "_JOSKEWV"));
}

FirmwareName FirmwareNameRule(std::string_view name) {
  // A shorter name would wrap the unsigned subtraction below, and substr would throw.
  if (name.size() < 3) return {};
  const std::string_view ending = name.substr(name.size() - 3);
  if (EqualsIgnoringCase(ending, "bin")) return {true, std::nullopt};
  if (!EqualsIgnoringCase(ending, "fmw")) return {};
  bool family = false;
  for (const ModelRow& row : kModels) {
    const FmwName& fmw = row.fmwName;
    // The first letter alone, in either case, makes the family. The loop goes on after that,
    // because this row or a later one may still match with its whole head.
    if (fmw.head.empty() || !EqualsIgnoringCase(name.substr(0, 1), fmw.head.substr(0, 1))) continue;
    family = true;
    // The length test must come first, as it keeps substr within the name. The first caseFree
    // letters match in either case and the rest exactly: "bX550R.FMW" gives 30, "Hv340.fmw" only
    // its family.
    if (name.size() >= fmw.head.size() &&
        EqualsIgnoringCase(name.substr(0, fmw.caseFree), fmw.head.substr(0, fmw.caseFree)) &&
        name.substr(fmw.caseFree, fmw.head.size() - fmw.caseFree) ==
            fmw.head.substr(fmw.caseFree)) {
      return {true, row.code};
    }
  }
  if (family) return {true, std::nullopt};
  return {false, 0};
}

// Two cases end as nullopt: a code without a row, and a row without a base, such as the marked
// codes.
std::optional<int32_t> FirmwareModeBase(int fileModel) {
  const ModelRow* row = ModelRowOf(fileModel);
  if (row == nullptr || !row->base) return std::nullopt;
  return *row->base;
}

Verdict FirmwareVerdict(int fileModel, int printerModel, int bootFlag, bool rm52Seen) {
  const int f = fileModel;
  const int p = printerModel;
  // Equal codes are not enough: 0 with 0 and 30 with 30 have no base and fall through. A matching
  // pair is answered here even in recovery mode.
  if (const std::optional<int32_t> base = FirmwareModeBase(f); base && p == f)
    return {ModeBase{*base}};
  // The base is the one of the printer's own group, since the file's code may have none, as with
  // 0.
  if (rm52Seen && p == 10) return {ModeBase{kFirmwareBaseSecondGroup}};
  // A file for the newer printer must not go to the older one, even in recovery mode.
  if (f == 24 && p == 1) return {Refused{Refusal::ProceedInRecoveryMode}};
  // The opposite direction is allowed, with the base both codes share.
  if (f == 1 && p == 24) return {ModeBase{kFirmwareBaseFirstGroup}};
  if (bootFlag == 1) return {RecoveryMode{}};
  return {Refused{Refusal::FirmwareModelMismatch}};
}

// The two fixed sizes, 327,680 and 491,520 bytes, are returned whatever fileLength is, so the
// caller must not read that far without checking.
std::optional<ImagePart> FirmwareImagePart(int fileModel, size_t fileLength) {
  constexpr size_t kSmallImage = 0x50000;
  constexpr size_t kLargeImage = 0x78000;
  constexpr size_t kOffsetOfCode23 = 0x20000;
  switch (ImageOf(fileModel)) {
    case ImageStretch::Small:
      return ImagePart{0, kSmallImage};
    case ImageStretch::Large:
      return ImagePart{0, kLargeImage};
    case ImageStretch::PastOffset:
      // A file that ends at or before the offset holds no image: refused, rather than sending an
      // empty or negative stretch.
      if (fileLength <= kOffsetOfCode23) return std::nullopt;
      // For a file of 524,288 bytes this gives offset 131,072 and size 393,216.
      return ImagePart{kOffsetOfCode23, fileLength - kOffsetOfCode23};
    case ImageStretch::Marked:
      return ImagePart{0, fileLength};
    case ImageStretch::NoImage:
      break;
  }
  return std::nullopt;
}

WirelessPlan PlanWireless(int printerModel, int bootFlag, std::string_view token) {
  // Tested before the printer's code, so recovery mode refuses even a printer that has a probe.
  if (bootFlag == 1) return {WirelessProbe::None, {Refused{Refusal::WirelessRecoveryMode}}};
  const ModelRow* row = ModelRowOf(printerModel);
  const WirelessRoute route = row != nullptr ? row->wireless : WirelessRoute::NoWireless;
  switch (route) {
    case WirelessRoute::BluetoothState:
      // The empty verdict is a placeholder: with a probe named, the decision comes from the reply.
      return {WirelessProbe::BluetoothState, {}};
    case WirelessRoute::WifiModuleFromV504:
    case WirelessRoute::WifiModuleAnyVersion: {
      // Both WiFi routes need a readable version, even the one that accepts any number: "_XARV100"
      // goes on to the probe, "_XAR" is refused.
      const std::optional<int> version = VersionNumber(token);
      if (!version) {
        return {WirelessProbe::None, {WirelessRefused{Refusal::WirelessNoVersion}}};
      }
      if (*version < 504 && route == WirelessRoute::WifiModuleFromV504) {
        return {WirelessProbe::None, {WirelessRefused{Refusal::WirelessVersionTooOld}}};
      }
      return {WirelessProbe::WifiModule, {}};
    }
    case WirelessRoute::NoWireless:
      break;
  }
  return {WirelessProbe::None, {WirelessRefused{Refusal::WirelessPrinterUnsupported}}};
}

Verdict BluetoothStateVerdict(int fileModel, int32_t count, std::span<const uint8_t> reply) {
  // A WiFi module does not know the Bluetooth probe and stays silent.
  if (count == 0 && fileModel == kBluetoothModule) {
    return {WirelessRefused{Refusal::BluetoothFileOnWifi}};
  }
  // Silence is itself the answer here, so the WiFi file goes ahead without a second probe.
  if (count == 0 && fileModel == kWifiModule) return {ModeBase{kWirelessModeBase}, kWifiModule};
  if (count > 0 && fileModel == kWifiModule) {
    return {WirelessRefused{Refusal::WifiFileOnBluetooth}};
  }
  if (count > 0 && fileModel == kBluetoothModule) {
    // The quotation marks are part of the reply, 4 or 5 bytes in all.
    if (Equals(reply, "\"on\"") || Equals(reply, "\"off\"")) {
      return {ModeBase{kWirelessModeBase}, kBluetoothModule};
    }
    return {WirelessRefused{Refusal::BluetoothStateUnexpected}};
  }
  // Reached by a negative count and by a file that is neither module; no reason is given, so no
  // message shows.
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
  // "HAN" is also found in "HANII", "HAN3" and "HANU", so this general test must run before
  // theirs.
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
  if (fileModel == 4) return {ModeBase{kFontBaseFirstGroup}};
  const ModelRow* row = ModelRowOf(printerModel);
  if (row != nullptr && row->fontBase) return {ModeBase{*row->fontBase}};
  return {Refused{Refusal::FontPrinterUnsupported}};
}

// In recovery mode the family is nullopt, which differs from 0, the family of a token without a
// font tag.
FontPlan PlanFont(std::string_view token, int printerModel, int bootFlag, int fileModel) {
  if (bootFlag == 1) return {{Refused{Refusal::FontRecoveryMode}}, std::nullopt};
  return {FontVerdict(printerModel, fileModel), FontFamily(token, printerModel)};
}

Verdict MarkedVerdict(int32_t jobKind, bool started, int fileModel, int fmwModel) {
  // The printer names no model in this protocol: taking the announcement is its yes to the file.
  std::optional<int> printerModel;
  // Set before the job kind is looked at, so a font job is refused and still reports the printer's
  // model.
  if (started && fileModel == fmwModel && IsMarkedModel(fileModel)) printerModel = fileModel;
  // An empty optional equals no number, so an exchange that did not start cannot pass.
  if (jobKind == kFirmwareJob && printerModel == fileModel && IsMarkedModel(fileModel)) {
    return {MarkedAccepted{}, printerModel};
  }
  return {Refused{}, printerModel};
}
