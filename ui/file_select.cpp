// FILE OPEN: the operator chooses the payload file, and the file's own bytes say what it is.
#include <string>

#include "engine/firmware_file.h"
#include "printer/model_rules.h"
#include "ui/window_model.h"

void WindowModel::OpenFile() {
  UpdateData(true);
  host_.BeginWaitCursor();
  if (const std::optional<FileChoice> choice = host_.OpenFileDialog(kFirmwareFileFilter)) {
    const int module = ModuleModelOfFilterEntry(choice->filterEntry);
    if (module != 0) {
      SelectModuleFile(choice->path, module);
    } else {
      SelectFirmwareFile(choice->path);
    }
  }
  host_.EndWaitCursor();
  UpdateData(false);
}

bool WindowModel::SelectFirmwareFile(const std::string& path) {
  FirmwareFileRead read = ReadFirmwareFile(path);
  if (!read.error.empty()) {
    ShowFileOpenFailed(host_, korean_, path, read.error);
    return false;
  }
  file_ = SelectFirmware(std::move(file_), path, std::move(read.bytes));
  if (file_.kind == kMarkedFileKind) Item(kIdExtFont).enabled = false;
  Item(kIdPrinterFw).enabled = true;
  Item(kIdWirelessFw).enabled = false;
  return true;
}

bool WindowModel::SelectModuleFile(const std::string& path, int moduleModel) {
  FirmwareFileRead read = ReadFirmwareFile(path, kLargestModuleFile);
  if (!read.error.empty()) {
    ShowFileOpenFailed(host_, korean_, path, read.error);
    return false;
  }
  file_ = SelectModule(std::move(file_), path, std::move(read.bytes), moduleModel);
  Item(kIdPrinterFw).enabled = false;
  Item(kIdWirelessFw).enabled = true;
  return true;
}

std::string_view WindowModel::ChosenModuleText() const {
  if (file_.name.empty()) return {};
  switch (file_.model) {
    case kBluetoothModule:
      return korean_ ? "블루투스 모듈 펌웨어" : "Bluetooth module firmware";
    case kWifiModule:
      return korean_ ? "WiFi 모듈 펌웨어" : "WiFi module firmware";
    default:
      return {};
  }
}
