// Reading the file the operator chose: bounded, and checked to be one regular file that held
// still while it was read.
#include "engine/firmware_file.h"

#include "engine/file_read.h"
#include "engine/job_window.h"
#include "engine/message_details.h"
#include "engine/model_tag_scan.h"
#include "printer/model_rules.h"
#include "util/path_text.h"

int ModuleModelOfFilterEntry(int entry) {
  switch (entry) {
    case kBluetoothModuleFilterEntry:
      return kBluetoothModule;
    case kWifiModuleFilterEntry:
      return kWifiModule;
    default:
      return 0;
  }
}

namespace {

// The file is refused for a reason of the tool's own.
void Refuse(FirmwareFileRead& read, DetailId why) {
  read.refusedAs = why;
  read.error = FileReadError(read, false);
}

}  // namespace

FirmwareFileRead ReadFirmwareFile(const std::string& path, size_t limit) {
  FirmwareFileRead result;
  result.limit = limit;
  // A device is refused before it is opened: opening one can already act (a serial line raises
  // its control lines), and a FIFO without a writer would be waited on.
  FileFacts named;
  result.error = LookAtFile(path, named);
  if (!result.error.empty()) return result;
  if (named.kind == FileFacts::Kind::Folder) {
    Refuse(result, DetailId::FileIsFolder);
    return result;
  }
  if (named.kind != FileFacts::Kind::Regular) {
    Refuse(result, DetailId::FileNotRegular);
    return result;
  }
  ReadOnlyFile file(path);
  if (!file.error().empty()) {
    result.error = file.error();
    return result;
  }
  FileFacts before;
  result.error = file.Facts(before);
  if (result.error.empty() && before.kind != FileFacts::Kind::Regular) {
    Refuse(result, DetailId::FileNotRegular);
  } else if (result.error.empty() && before.size > limit) {
    Refuse(result, DetailId::FileTooLong);
  } else if (result.error.empty()) {
    // One more byte than the size, so that a file longer than its size said is seen.
    result.bytes.resize(static_cast<size_t>(before.size) + 1);
    size_t done = 0;
    while (done < result.bytes.size()) {
      const long long n =
          file.Read(result.bytes.data() + done, result.bytes.size() - done, result.error);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    // A file being written while it is read would go out half old, half new: it must have ended
    // where its size said, and have the same size and time of change after the read as before.
    FileFacts after;
    if (result.error.empty() &&
        (done != before.size || !file.Facts(after).empty() || after.size != before.size ||
         after.changedSeconds != before.changedSeconds ||
         after.changedNanoseconds != before.changedNanoseconds)) {
      Refuse(result, DetailId::FileChanged);
    }
    result.bytes.resize(done);
  }
  if (!result.error.empty()) result.bytes.clear();
  return result;
}

FileSelection SelectFirmware(FileSelection chosen, const std::string& path,
                             std::vector<uint8_t> bytes) {
  chosen.path = path;
  chosen.name = Utf8OfPath(PathOfUtf8(path).filename());
  // A module file's code names no printer model; a marked file, which keeps the code before it,
  // must not inherit it.
  if (IsModuleModel(chosen.model)) chosen.model = chosen.fmwModel = 0;
  const FileScan scan = ScanFirmwareFile(bytes);
  // The flag describes the file chosen now, not one chosen before it.
  chosen.rm52 = scan.rm52;
  chosen.refusal.reset();
  switch (scan.kind) {
    case FileKind::Tagged:
      chosen.model = scan.model;
      chosen.tag = scan.tags.empty() ? std::string() : std::string(scan.tags.back());
      chosen.kind = 0;
      break;
    case FileKind::Marked:
      chosen.kind = kMarkedFileKind;
      break;
    case FileKind::Rejected:
      chosen.refusal = FirmwareFileRefusal(scan, bytes.size());
      chosen.path.clear();
      chosen.name.clear();
      chosen.model = 0;
      chosen.tag.clear();
      break;
  }
  chosen.bytes = std::move(bytes);
  return chosen;
}

FileSelection SelectModule(FileSelection chosen, const std::string& path,
                           std::vector<uint8_t> bytes, int moduleModel) {
  chosen.path = path;
  chosen.name = Utf8OfPath(PathOfUtf8(path).filename());
  chosen.model = chosen.fmwModel = moduleModel;
  chosen.tag.clear();
  chosen.bytes = std::move(bytes);
  chosen.rm52 = false;
  chosen.refusal.reset();
  return chosen;
}

std::string FileReadError(const FirmwareFileRead& read, bool korean) {
  if (!read.refusedAs) return read.error;
  return DetailText(*read.refusedAs, korean, {{"limit", std::to_string(read.limit)}});
}

void ShowFileOpenFailed(WindowHost& host, bool korean, const std::string& path,
                        const FirmwareFileRead& read) {
  ShowMessageOn(host, korean, MsgId::FileOpenFailed, {},
                DetailText(DetailId::FileUnreadable, korean,
                           {{"path", path}, {"why", FileReadError(read, korean)}}));
}

bool ChooseFile(FileSelection& chosen, const std::string& path, int moduleModel, WindowHost& host,
                bool korean) {
  FirmwareFileRead read =
      ReadFirmwareFile(path, moduleModel != 0 ? kLargestModuleFile : kLargestFirmwareFile);
  if (!read.error.empty()) {
    ShowFileOpenFailed(host, korean, path, read);
    return false;
  }
  chosen = moduleModel != 0
               ? SelectModule(std::move(chosen), path, std::move(read.bytes), moduleModel)
               : SelectFirmware(std::move(chosen), path, std::move(read.bytes));
  return true;
}
