// Which printer model a model token names, and whether a payload may go to it: the printer-side
// tag scans, the recovery-mode tags, the firmware and wireless rules and the font family choice.
// Pure functions over plain data; the dialog's identification runs them and shows their messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "ui/messages.h"

// Set by the file scan when a firmware file of code 12 carries the digits 5 and 2 before its
// follow-up characters; the firmware rules let any file go to a printer of code 10 then. Clear at
// start and set anew for every file FILE OPEN takes, so it describes the chosen file only; a
// cancelled or unreadable choice leaves it as it was.
extern bool g_bRm52Seen;

// ModelCode of the printer whose model token this is, by the scan the firmware and wireless jobs
// use.
int PrinterModelFromToken(std::string_view token);
// ModelCode by the font query's own variant of the scan.
int FontPrinterModelFromToken(std::string_view token);
// True when the token comes from a printer running in recovery mode.
bool IsRecoveryToken(std::string_view token);

// What a rule decided: the identification's result, the message to show first (if any) and the
// new printer ModelCode (if the rule changes it).
struct Verdict {
  Verdict() = default;
  // Implicit, so that a rule reads as {result, message, printerModel}.
  Verdict(int32_t r, std::optional<MsgId> m = std::nullopt,  // NOLINT(google-explicit-constructor)
          std::optional<int> p = std::nullopt)
      : result(r), message(m), printerModel(p) {}
  int32_t result = 0;
  std::optional<MsgId> message;
  std::optional<int> printerModel;
  bool operator==(const Verdict&) const = default;
};

// The mode base of a download of a file of code fileModel, the same for a printer of that code
// and for one in recovery mode; nullopt for a code that has none.
std::optional<int32_t> FirmwareModeBase(int fileModel);

// The firmware job's verdict for a file of code fileModel and a printer of code printerModel.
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
