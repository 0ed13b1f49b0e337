// The one number every identification answers a job with (the firmware, font and wireless module
// queries and the marked query), and the failure codes of the exchanges behind them.
//   negative  the printer cannot be asked or cannot take the job: a link failure (-1 to -4; the
//             exchange that failed carries the same code as its Failure::code) or a wireless
//             refusal (-5, -6)
//   0         refused
//   positive  go ahead: recovery mode (1), or the mode base of the download frame, which already
//             carries the bits of its job kind
#pragma once

#include <cstdint>

enum IdentifyResult : int32_t {
  kPortNotOpened = -1,        // the port did not open, even on the retry
  kCommandNotWritten = -2,    // the identify command or a module probe was not written
  kFirstReplyRefused = -3,    // the first reply is none of the ready forms
  kNoModelReply = -4,         // the model or marker query got no reply
  kWrongWirelessModule = -5,  // the wireless file is for the other kind of module
  kWirelessNotPossible = -6,  // the printer's firmware or module cannot take a wireless file
  kRefused = 0,
  // Firmware to a printer in recovery mode: the mode base then follows from the file's code.
  kRecoveryMode = 1,
  kWirelessModeBase = 40,
  // Firmware: the groups of file codes that share a mode base, and the codes with one of their own.
  kFirmwareBaseFirstGroup = 100,
  kFirmwareBaseSecondGroup = 116,
  kFirmwareBaseCode21 = 132,
  kFirmwareBaseCode23 = 148,
  kFirmwareBaseCode47 = 164,
  kFontBaseFirstGroup = 101,
  kFontBaseSecondGroup = 117,
  // The marked query: the printer takes the marked file's model.
  kMarkedAccepted = 100,
};
