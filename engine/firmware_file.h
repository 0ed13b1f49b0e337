// Reading the firmware file the operator chose, bounded so that no file is read whole only to be
// refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/file_refusal.h"
#include "engine/message_details.h"
#include "engine/messages.h"
#include "engine/window_host.h"
#include "link/download_frame.h"

// The longest file FILE OPEN takes: the largest payload a download frame can announce. A marked
// file can be sent whole, so this is also a marked file's largest size.
inline constexpr size_t kLargestFirmwareFile = frame::kMaxLength;
// A wireless module's firmware goes out whole in one frame, so the frame bounds it the same way.
inline constexpr size_t kLargestModuleFile = frame::kMaxLength;

struct FirmwareFileRead {
  std::vector<uint8_t> bytes;  // the whole file when error is empty
  std::string error;           // why the file could not be taken, for the operator, in English
  // The error as a row of the details' table when the tool refused the file itself (FileTooLong
  // for one longer than the limit); nullopt when it is the system's own words for a file that
  // could not be opened or read.
  std::optional<DetailId> refusedAs;
  size_t limit = 0;  // the longest file the read took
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

// The file FILE OPEN chose, with the bytes it read: the jobs judge and send these bytes and never
// read the path again, so a file replaced after the choice cannot go out in place of the one
// checked.
struct FileSelection {
  std::string path;  // empty: none chosen, or the scan rejected the file
  std::string name;  // without folder
  std::vector<uint8_t> bytes;
  int model = 0;  // ModelCode: of the file's tag, of the module, or kept from the choice before
  // ModelCode the last ".fmw" name gave (the firmware job's name rules set it with model); a
  // tagged file leaves it, a module's file sets it with model.
  int fmwModel = 0;
  int kind = 0;       // kMarkedFileKind for a marked file
  std::string tag;    // the model tag that gave model; empty when none did
  bool rm52 = false;  // the scan found the digits 5 and 2 after code 12's tag (FileScan::rm52)
  // Why the scan rejected the file read (path and name are then empty), for the job that finds no
  // file to send; nullopt for a file taken.
  std::optional<FileRefusal> refusal;
};

// What choosing bytes, read from path, as printer firmware makes of chosen, the choice before it:
// the scan decides the model (a tagged file), the kind (a marked file, which keeps the model
// chosen before unless that was a module's), or rejects the file (path and name emptied).
FileSelection SelectFirmware(FileSelection chosen, const std::string& path,
                             std::vector<uint8_t> bytes);
// The bytes read from path as the firmware of the wireless module moduleModel (50 Bluetooth, 51
// WiFi), as the operator says it is: no tag scan.
FileSelection SelectModule(FileSelection chosen, const std::string& path,
                           std::vector<uint8_t> bytes, int moduleModel);

// Why read could not take its file, in Korean when korean is set (the system's words as they are).
std::string FileReadError(const FirmwareFileRead& read, bool korean);

// "File Open Failed." with the file and why read could not take it, for every reader of a chosen
// file.
void ShowFileOpenFailed(WindowHost& host, bool korean, const std::string& path,
                        const FirmwareFileRead& read);

// FILE OPEN's reading of the file at path, for every face: as printer firmware when moduleModel is
// 0, else as the firmware of the wireless module moduleModel. True with chosen now the selection
// that follows it; false after "File Open Failed." on host (Korean when korean), chosen as it was.
bool ChooseFile(FileSelection& chosen, const std::string& path, int moduleModel, WindowHost& host,
                bool korean);
