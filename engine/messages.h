// The system's operator messages, each a Korean and an English text with its caption and style.
// Every message a job or the window shows is a row here, so wordings live in one place and the
// language is chosen in one place (ShowMessageOn).
#pragma once

#include <string_view>

#include "engine/window_host.h"

// Rows are added in this order at the end of the table.
enum class MsgId {
  NoFirmwareFile,
  FileOpenFailed,
  FirmwareTooLarge,
  DeviceNotificationFailed,  // the system's text of the error follows it
  PortUnableToConnect,
  IdentifyNotWritten,
  FirstReplyRefused,
  NoModelReply,
  ProbePortUnableToConnect,
  ProbeNotWritten,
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
  TransferPortUnableToConnect,
  TransferWriteFailed,
  FirmwareNotSupported,
  ConfirmFirmware,
  ConfirmRecoveryFirmware,
  FirmwareCompleted,
  FirmwareNotDownloaded,
  PatternPortUnableToConnect,
  WirelessNoFile,
  WirelessNotModuleFile,
  WirelessUsbOnly,
  WirelessModuleMismatch,
  ConfirmBluetooth,
  ConfirmWifi,
  WirelessNotDownloaded,
  BluetoothCompleted,
  WifiCompleted,
  FontNotSupported,
  ConfirmBig5Font,
  ConfirmGb2312Font,
  ConfirmKoreanFont,
  ConfirmKanjiFont,
  ConfirmKoreanUFont,
  ConfirmKorean24ColFont,
  ConfirmGbKoreanFont,
  ConfirmKorean3Font,
  FontCompleted,
  FontNotDownloaded,
  FontScrambleKeyMissing,
  FontScrambleKeyUnusable,  // the reason follows it
};

struct MessagePair {
  MsgId id;
  std::string_view key;  // a stable name for logs and tools, unlike the enum's value
  std::string_view korean;
  std::string_view english;
  std::string_view caption;  // empty: the application's own message box, captioned with its title
  MsgStyle style;
};

const MessagePair& Message(MsgId id);
