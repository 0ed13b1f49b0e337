// Reading the firmware file the operator chose, bounded so that no file is read whole only to be
// refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "link/download_frame.h"

// The longest file FILE OPEN takes: the largest payload a download frame can announce. A marked
// file can be sent whole, so this is also a marked file's largest size.
inline constexpr size_t kLargestFirmwareFile = frame::kMaxLength;
// A wireless module's firmware goes out whole in one frame, so the frame bounds it the same way.
inline constexpr size_t kLargestModuleFile = frame::kMaxLength;

struct FirmwareFileRead {
  std::vector<uint8_t> bytes;  // the whole file when error is empty
  std::string error;           // why the file could not be taken, for the operator
  bool tooLarge = false;       // the error is that the file is longer than the limit
};

// Checks the size before reading: a directory, a FIFO or device (never opened), a symbolic link
// loop, a file that cannot be opened or read, one longer than limit, or one that changes while it
// is read (grows, shrinks, is written) gives an error and no bytes.
FirmwareFileRead ReadFirmwareFile(const std::string& path, size_t limit = kLargestFirmwareFile);

// The filter of the open-file dialog: the system's four entries, under which a file is printer
// firmware and its own bytes say for which model, then one entry for each kind of wireless module
// firmware, under which the operator says what the file is.
inline constexpr char kFirmwareFileFilter[] =
    "Binary File (*.fmw;*.Bin)|*.fmw;*.Bin|Hex File (*.Hex)|*.Hex|Font File (*.Fnt)|*.Fnt|"
    "All Files (*.*)|*.*|"
    "Bluetooth module firmware (*.bin)|*.bin|WiFi module firmware (*.bin)|*.bin||";
// The module entries of kFirmwareFileFilter, counting from 0.
inline constexpr int kBluetoothModuleFilterEntry = 4;
inline constexpr int kWifiModuleFilterEntry = 5;
// The ModelCode of a file chosen under entry of kFirmwareFileFilter: the module's code under a
// module entry, else 0 (printer firmware).
int ModuleModelOfFilterEntry(int entry);
