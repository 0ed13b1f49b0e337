// Which printer model a model token names, and whether a payload may go to it: the printer-side
// tag scans, the recovery-mode tags, the firmware and wireless rules and the font family choice.
// Pure functions over plain data; the dialog's identification runs them and shows the message of
// each refusal.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "link/download_frame.h"
#include "printer/identify_result.h"

// The ModelCodes of wireless module firmware files, and of the printer's wireless module once the
// wireless rules have found it.
inline constexpr int kBluetoothModule = 50;
inline constexpr int kWifiModule = 51;

// What the firmware job sends of a file of a code.
enum class ImageStretch : uint8_t {
  NoImage,     // nothing: the job refuses the file
  Small,       // the first 0x50000 bytes
  Large,       // the first 0x78000 bytes
  PastOffset,  // all after the first 0x20000 bytes
  Marked,      // the whole file: a marked file's model
};
// How the wireless rules ask a printer of a code about its module.
enum class WirelessRoute : uint8_t {
  NoWireless,            // they do not: the printer cannot take a module's firmware
  BluetoothState,        // the Bluetooth state probe
  WifiModuleFromV504,    // the WiFi module probe, once the firmware version is 504 or later
  WifiModuleAnyVersion,  // the WiFi module probe, whatever version the token names
};

// What a ModelCode means to the rules, a row for each code that means anything to them: the one
// place where a code's facts are written, read by the functions below.
struct ModelRow {
  int code;
  // The firmware mode base of a file of this code, the same for a printer of the code and for one
  // in recovery mode.
  std::optional<int32_t> base;
  ImageStretch image;  // of a firmware file of this code
  // The font job's mode base for a printer of this code.
  std::optional<int32_t> fontBase;
  WirelessRoute wireless;  // for a printer of this code
  // The wireless module a file of this code is for, as a technician says it; empty for printer
  // firmware.
  std::string_view module;
};
inline constexpr std::array<ModelRow, 23> kModels = [] {
  using enum ImageStretch;
  using enum WirelessRoute;
  constexpr std::nullopt_t none = std::nullopt;
  constexpr int32_t first = kFirmwareBaseFirstGroup;
  constexpr int32_t second = kFirmwareBaseSecondGroup;
  constexpr int32_t fontFirst = kFontBaseFirstGroup;
  constexpr int32_t fontSecond = kFontBaseSecondGroup;
  // clang-format off
  return std::array<ModelRow, 23>{{
      // code   firmware base         image       font base   wireless               module
      {1,       first,                Small,      fontFirst,  WifiModuleFromV504,    ""},
      {2,       first,                Small,      fontFirst,  NoWireless,            ""},
      {3,       first,                Small,      fontFirst,  NoWireless,            ""},
      {4,       first,                Small,      none,       WifiModuleFromV504,    ""},
      {10,      second,               Large,      fontSecond, NoWireless,            ""},
      {11,      second,               Large,      fontSecond, NoWireless,            ""},
      {12,      second,               Large,      fontSecond, BluetoothState,        ""},
      {15,      second,               Large,      fontSecond, NoWireless,            ""},
      {16,      second,               Large,      fontSecond, NoWireless,            ""},
      {17,      second,               Large,      none,       NoWireless,            ""},
      {18,      second,               Large,      fontSecond, NoWireless,            ""},
      {19,      second,               Large,      none,       NoWireless,            ""},
      {20,      second,               Large,      none,       NoWireless,            ""},
      {21,      kFirmwareBaseCode21,  Large,      none,       NoWireless,            ""},
      {22,      second,               Large,      fontSecond, WifiModuleAnyVersion,  ""},
      {23,      kFirmwareBaseCode23,  PastOffset, none,       NoWireless,            ""},
      {24,      first,                Large,      none,       NoWireless,            ""},
      {25,      first,                Large,      fontFirst,  NoWireless,            ""},
      {30,      none,                 Marked,     none,       NoWireless,            ""},
      {31,      none,                 Marked,     none,       NoWireless,            ""},
      {47,      kFirmwareBaseCode47,  Large,      none,       NoWireless,            ""},
      {kBluetoothModule, none,        NoImage,    none,       NoWireless,            "Bluetooth"},
      {kWifiModule,      none,        NoImage,    none,       NoWireless,            "WiFi"},
  }};
  // clang-format on
}();

// The row of code, or nullptr for a code that means nothing to the rules.
constexpr const ModelRow* ModelRowOf(int code) {
  for (const ModelRow& row : kModels) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

constexpr bool IsModuleModel(int code) {
  const ModelRow* row = ModelRowOf(code);
  return row != nullptr && !row->module.empty();
}
// The module a wireless ModelCode names, as a technician says it; empty for any other code.
constexpr std::string_view ModuleName(int code) {
  const ModelRow* row = ModelRowOf(code);
  return row != nullptr ? row->module : "";
}

// ModelCode of the printer whose model token this is, by the scan the firmware and wireless jobs
// use.
int PrinterModelFromToken(std::string_view token);
// ModelCode by the font query's own variant of the scan.
int FontPrinterModelFromToken(std::string_view token);
// True when the token comes from a printer running in recovery mode.
bool IsRecoveryToken(std::string_view token);

// What a rule decided: the identification's answer (a refusal carries the message to show first)
// and the new printer ModelCode (if the rule changes it).
struct Verdict {
  Verdict() = default;
  // Implicit, so that a rule reads as {answer, printerModel}.
  // NOLINTNEXTLINE(google-explicit-constructor)
  Verdict(Identification r, std::optional<int> p = std::nullopt)
      : result(std::move(r)), printerModel(p) {}
  Identification result;
  std::optional<int> printerModel;
  bool operator==(const Verdict&) const = default;
};

// The mode base of a download of a file of code fileModel; nullopt for a code that has none.
std::optional<int32_t> FirmwareModeBase(int fileModel);

// The firmware job's verdict for a file of code fileModel and a printer of code printerModel.
// rm52Seen: the file scan found the digits 5 and 2 after code 12's tag (FileScan::rm52), which lets
// any file go to a printer of code 10.
Verdict FirmwareVerdict(int fileModel, int printerModel, int bootFlag, bool rm52Seen);

// The stretch of a firmware file of code fileModel and fileLength bytes that the firmware job
// sends; nullopt for a code the job refuses, and for code 23 when the file ends at or before its
// offset. For a file shorter than the stretch the job pads with zeros.
struct ImagePart {
  size_t offset = 0;
  size_t size = 0;
  bool operator==(const ImagePart&) const = default;
};
std::optional<ImagePart> FirmwareImagePart(int fileModel, size_t fileLength);

// The wireless job's rules run in up to two stages: the first either decides or asks for one of
// the printer's wireless module probes, whose reply the second stage judges.
enum class WirelessProbe { None, BluetoothState, WifiModule };
struct WirelessPlan {
  WirelessProbe probe = WirelessProbe::None;
  Verdict verdict;  // the decision when probe is None
};
WirelessPlan PlanWireless(int printerModel, int bootFlag, std::string_view token);
// count: what the Bluetooth state probe's read returned; reply: the bytes it received.
Verdict BluetoothStateVerdict(int fileModel, int32_t count, std::span<const uint8_t> reply);
// reply: the bytes the WiFi module probe received.
Verdict WifiModuleVerdict(std::span<const uint8_t> reply);

// The font family code 0 to 9 for a printer of code printerModel (by the font scan).
int FontFamily(std::string_view token, int printerModel);
// The font job's verdict: its mode base, or a refusal.
Verdict FontVerdict(int printerModel, int fileModel);
// The font job's rules after the exchange: nothing is chosen for a printer in recovery mode;
// otherwise the font family (family) and the font verdict.
struct FontPlan {
  Verdict verdict;
  std::optional<int> family;
  bool operator==(const FontPlan&) const = default;
};
FontPlan PlanFont(std::string_view token, int printerModel, int bootFlag, int fileModel);

// The marked query's rules. started: the printer answered the file's length announcement with the
// answer that lets the image follow, so the start command went. fmwModel: the code the file's
// ".fmw" name gave. The verdict's printerModel is set when the printer takes the marked file's
// model.
Verdict MarkedVerdict(int32_t jobKind, bool started, int fileModel, int fmwModel);
