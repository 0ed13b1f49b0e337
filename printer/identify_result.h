// What an identification answers a job with (the firmware, font and wireless module queries and
// the marked query): one alternative each for a link failure, a refusal, a wireless refusal,
// recovery mode, a mode base and the marked file's yes, so that no number means two things. Also
// the failure codes of the exchanges behind them and the mode bases of the download frames.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

// The exchanges' failure kinds (Failure::code of printer/identify.h), the step that failed.
enum class ExchangeFailure {
  kPortNotOpened,      // the port did not open, even on the retry
  kCommandNotWritten,  // the identify command or a module probe was not written
  kFirstReplyRefused,  // the first reply is none of the ready forms
  kNoModelReply,       // the model or marker query got no reply
};
// The system's number for a failure, as a report's "result" gives it: -1 to -4, in the order above.
int32_t ExchangeFailureNumber(ExchangeFailure failure);

// The mode bases of the download frame, which already carry the bits of their job kind.
inline constexpr int32_t kWirelessModeBase = 40;
// Firmware: the groups of file codes that share a mode base, and the codes with one of their own.
inline constexpr int32_t kFirmwareBaseFirstGroup = 100;
inline constexpr int32_t kFirmwareBaseSecondGroup = 116;
inline constexpr int32_t kFirmwareBaseCode21 = 132;
inline constexpr int32_t kFirmwareBaseCode23 = 148;
inline constexpr int32_t kFirmwareBaseCode47 = 164;
inline constexpr int32_t kFontBaseFirstGroup = 101;
inline constexpr int32_t kFontBaseSecondGroup = 117;

// Why a rule refused; the identification shows one message for each.
enum class Refusal {
  ProceedInRecoveryMode,
  FirmwareModelMismatch,
  WirelessRecoveryMode,
  BluetoothFileOnWifi,
  WifiFileOnBluetooth,
  BluetoothStateUnexpected,
  WirelessVersionTooOld,
  WirelessNoVersion,
  WifiModuleNotFound,
  WirelessPrinterUnsupported,
  FontRecoveryMode,
  FontPrinterUnsupported,
};

namespace identification {

// The printer could not be asked: the exchange's step and the link's reason.
struct LinkFailed {
  ExchangeFailure code = ExchangeFailure::kPortNotOpened;
  std::string reason;
  bool operator==(const LinkFailed&) const = default;
};
// The printer answered and the rules refused it the job; a refusal without a rule's reason shows
// no message of its own.
struct Refused {
  std::optional<Refusal> refusal;
  bool operator==(const Refused&) const = default;
};
// The wireless module file cannot go: the other kind of module, or none the printer can load.
struct WirelessRefused {
  Refusal refusal = Refusal::WirelessPrinterUnsupported;
  bool operator==(const WirelessRefused&) const = default;
};
// Firmware to a printer in recovery mode: the mode base then follows from the file's code.
struct RecoveryMode {
  bool operator==(const RecoveryMode&) const = default;
};
// Go ahead with this mode base of the download frame.
struct ModeBase {
  int32_t base = 0;
  bool operator==(const ModeBase&) const = default;
};
// The marked query: the printer takes the marked file's model; the image goes raw.
struct MarkedAccepted {
  bool operator==(const MarkedAccepted&) const = default;
};

}  // namespace identification

using Identification = std::variant<identification::Refused, identification::LinkFailed,
                                    identification::WirelessRefused, identification::RecoveryMode,
                                    identification::ModeBase, identification::MarkedAccepted>;

// The refusal a rule's answer carries, if any.
inline std::optional<Refusal> RefusalOf(const Identification& answer) {
  if (const auto* refused = std::get_if<identification::Refused>(&answer)) return refused->refusal;
  if (const auto* wireless = std::get_if<identification::WirelessRefused>(&answer)) {
    return wireless->refusal;
  }
  return std::nullopt;
}

// The mode base a go-ahead carries; nullopt for every other answer.
inline std::optional<int32_t> ModeBaseOf(const Identification& answer) {
  if (const auto* go = std::get_if<identification::ModeBase>(&answer)) return go->base;
  return std::nullopt;
}
