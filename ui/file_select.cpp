// FILE OPEN: the operator chooses the payload file, and the file's own bytes say what it is.
#include "engine/firmware_file.h"

#include "engine/model_tag_scan.h"
#include "printer/model_rules.h"
#include "ui/dialog.h"
#include "util/path_text.h"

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
  m_strFileName = Utf8OfPath(PathOfUtf8(path).filename());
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
  m_strFileName = Utf8OfPath(PathOfUtf8(path).filename());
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
