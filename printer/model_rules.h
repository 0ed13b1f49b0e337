// Which printer model a model token names, and whether a payload may go to it: the printer-side
// tag scans, the recovery-mode tags, the firmware file's name rule, the firmware and wireless
// rules and the font family choice.
// Pure functions over plain data; the identification (engine/printer_queries.h) runs them and
// shows the message of each refusal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "link/download_frame.h"
#include "printer/identify_result.h"
#include "printer/model_table.h"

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

// What a firmware file's name allows: whether it may be opened at all (a ".bin" name, or a ".fmw"
// name of a known family), and the ModelCode a ".fmw" name gives: set by a name of the family's own
// head, cleared (0) by a ".fmw" name of no family, left alone otherwise.
struct FirmwareName {
  bool accepted = false;
  std::optional<int> model;
};
FirmwareName FirmwareNameRule(std::string_view name);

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
