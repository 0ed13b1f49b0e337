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

struct FirmwareFileRead {
  std::vector<uint8_t> bytes;  // the whole file when error is empty
  std::string error;           // why the file could not be taken, for the operator
  bool tooLarge = false;       // the error is that the file is longer than the limit
};

// Checks the size before reading: a directory, a device, a file that cannot be opened or read, or
// one longer than limit gives an error and no bytes.
FirmwareFileRead ReadFirmwareFile(const std::string& path, size_t limit = kLargestFirmwareFile);

// The filter of the open-file dialog, as the system offers it.
inline constexpr char kFirmwareFileFilter[] =
    "Binary File (*.fmw;*.Bin)|*.fmw;*.Bin|Hex File (*.Hex)|*.Hex|Font File (*.Fnt)|*.Fnt|"
    "All Files (*.*)|*.*||";
