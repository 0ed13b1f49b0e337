// FILE OPEN: the operator chooses the payload file, and the file's own bytes say what it is.
#include <string>

#include "engine/firmware_file.h"
#include "printer/model_rules.h"
#include "ui/window_model.h"

void WindowModel::OpenFile() {
  UpdateData(true);
  host_.BeginWaitCursor();
  const std::optional<FileChoice> choice = host_.OpenFileDialog(kFirmwareFileFilter);
  const int module = choice ? ModuleModelOfFilterEntry(choice->filterEntry) : 0;
  if (choice && ChooseFile(file_, choice->path, module, host_, korean_)) {
    // A module's file goes to the module's job alone; a marked file never takes a font after it.
    if (module == 0 && file_.kind == kMarkedFileKind) Item(kIdExtFont).enabled = false;
    Item(kIdPrinterFw).enabled = module == 0;
    Item(kIdWirelessFw).enabled = module != 0;
  }
  host_.EndWaitCursor();
  UpdateData(false);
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
