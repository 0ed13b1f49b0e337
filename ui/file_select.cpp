// FILE OPEN: the operator chooses the payload file, and the file's own bytes say what it is.
#include "ui/file_select.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "printer/model_rules.h"
#include "ui/dialog.h"
#include "ui/model_tag_scan.h"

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

// The system's reason, in words an operator can act on where the system's own are cryptic.
std::string OpenFailure(int error) {
  if (error == ELOOP) return "its symbolic links go round in a loop";
  return std::strerror(error);
}

bool SameMoment(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

FirmwareFileRead ReadFirmwareFile(const std::string& path, size_t limit) {
  FirmwareFileRead result;
  // A device is refused before it is opened: opening one can already act (a serial line raises
  // its control lines), and a FIFO without a writer would be waited on.
  struct stat named {};
  if (stat(path.c_str(), &named) != 0) {
    result.error = OpenFailure(errno);
    return result;
  }
  if (S_ISDIR(named.st_mode)) {
    result.error = "it is a folder";
    return result;
  }
  if (!S_ISREG(named.st_mode)) {
    result.error = "it is not a regular file";
    return result;
  }
  // O_NONBLOCK in case the path was swapped for a FIFO meanwhile: the checks below refuse it.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    result.error = OpenFailure(errno);
    return result;
  }
  struct stat before {};
  if (fstat(fd, &before) != 0) {
    result.error = std::strerror(errno);
  } else if (!S_ISREG(before.st_mode)) {
    result.error = "it is not a regular file";
  } else if (static_cast<uint64_t>(before.st_size) > limit) {
    result.tooLarge = true;
    result.error = "it is longer than " + std::to_string(limit) + " bytes";
  } else {
    // One more byte than the size, so that a file longer than its size said is seen.
    result.bytes.resize(static_cast<size_t>(before.st_size) + 1);
    size_t done = 0;
    while (done < result.bytes.size()) {
      const ssize_t n = read(fd, result.bytes.data() + done, result.bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) result.error = std::strerror(errno);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    // A file being written while it is read would go out half old, half new: it must have ended
    // where its size said, and have the same size and time of change after the read as before.
    struct stat after {};
    if (result.error.empty() &&
        (done != static_cast<size_t>(before.st_size) || fstat(fd, &after) != 0 ||
         after.st_size != before.st_size || !SameMoment(after.st_mtim, before.st_mtim))) {
      result.error = "the file changed while it was read";
    }
    result.bytes.resize(done);
  }
  close(fd);
  if (!result.error.empty()) result.bytes.clear();
  return result;
}

void CVANTORNDlg::OnFileOpen() {
  UpdateData(true);
  m_host.BeginWaitCursor();
  if (const std::optional<FileChoice> choice = m_host.OpenFileDialog(kFirmwareFileFilter)) {
    const int module = ModuleModelOfFilterEntry(choice->filterEntry);
    if (module != 0) {
      SelectModuleFile(choice->path, module);
    } else {
      SelectFirmwareFile(choice->path);
    }
  }
  m_host.EndWaitCursor();
  UpdateData(false);
}

void CVANTORNDlg::ShowFileOpenFailed(const std::string& path, const std::string& why) {
  ShowMessageWithDetails(MsgId::FileOpenFailed, {}, path + ": " + why);
}

bool CVANTORNDlg::SelectFirmwareFile(const std::string& path) {
  FirmwareFileRead file = ReadFirmwareFile(path);
  if (!file.error.empty()) {
    ShowFileOpenFailed(path, file.error);
    return false;
  }
  m_strFilePath = path;
  m_strFileName = std::filesystem::path(path).filename().string();
  // A module file's code names no printer model; a marked file, which keeps the code before it,
  // must not inherit it.
  if (IsModuleModel(m_nFileModel)) m_nFileModel = m_nFmwModel = 0;
  const FileScan scan = ScanFirmwareFile(file.bytes);
  // The flag describes the file chosen now, not one chosen before it.
  m_bFileRm52 = scan.rm52;
  switch (scan.kind) {
    case FileKind::Tagged:
      m_nFileModel = scan.model;
      m_strFileTag = scan.tags.empty() ? std::string() : std::string(scan.tags.back());
      m_nFileKind = 0;
      break;
    case FileKind::Marked:
      m_nFileKind = kMarkedFile;
      GetDlgItem(kIdExtFont).enabled = false;
      break;
    case FileKind::Rejected:
      m_strFilePath.clear();
      m_strFileName.clear();
      m_nFileModel = 0;
      m_strFileTag.clear();
      break;
  }
  m_fileBytes = std::move(file.bytes);
  GetDlgItem(kIdPrinterFw).enabled = true;
  GetDlgItem(kIdWirelessFw).enabled = false;
  return true;
}

bool CVANTORNDlg::SelectModuleFile(const std::string& path, int moduleModel) {
  FirmwareFileRead file = ReadFirmwareFile(path, kLargestModuleFile);
  if (!file.error.empty()) {
    ShowFileOpenFailed(path, file.error);
    return false;
  }
  m_strFilePath = path;
  m_strFileName = std::filesystem::path(path).filename().string();
  m_nFileModel = m_nFmwModel = moduleModel;
  m_strFileTag.clear();
  m_fileBytes = std::move(file.bytes);
  m_bFileRm52 = false;
  GetDlgItem(kIdPrinterFw).enabled = false;
  GetDlgItem(kIdWirelessFw).enabled = true;
  return true;
}

std::string_view CVANTORNDlg::ChosenModuleText() const {
  if (m_strFileName.empty()) return {};
  switch (m_nFileModel) {
    case kBluetoothModule:
      return m_bKorean != 0 ? "블루투스 모듈 펌웨어" : "Bluetooth module firmware";
    case kWifiModule:
      return m_bKorean != 0 ? "WiFi 모듈 펌웨어" : "WiFi module firmware";
    default:
      return {};
  }
}
