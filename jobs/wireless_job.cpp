// The "Wireless F/W" job: the firmware of the printer's Bluetooth or WiFi module, chosen with FILE
// OPEN as that module's, goes out whole in one download frame over USB: the bytes FILE OPEN read,
// judged before the printer is touched. The printer names its module before the operator is asked,
// and every way out leaves the port closed and ends the wait cursor.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jobs/stop_request.h"
#include "link/download_frame.h"
#include "printer/identify_result.h"
#include "printer/model_rules.h"
#include "ui/dialog.h"
#include "ui/scoped_queue_move.h"
#include "ui/wait_cursor.h"

namespace {

// The last three characters are b, i, n in either case; no dot is needed before them.
bool EndsInBin(std::string_view name) {
  if (name.size() < 3) return false;
  const std::string_view ending = name.substr(name.size() - 3);
  return std::equal(ending.begin(), ending.end(), "bin", [](char c, char lower) {
    return std::tolower(static_cast<unsigned char>(c)) == lower;
  });
}

// Steps 6 to 12: the transfer's result, or nullopt when the job ended before sending, after its
// message or the identification's.
std::optional<int32_t> IdentifyAskSend(CVANTORNDlg& dlg, const std::vector<uint8_t>& file) {
  const WaitCursor cursor(dlg.m_host);
  const int32_t baud = dlg.ReadPortChoice();
  if (dlg.m_cbPort.GetCurSel() != CVANTORNDlg::kUsbPortIndex) {
    dlg.ShowMessage(MsgId::WirelessUsbOnly);
    return std::nullopt;
  }
  // The print system's usb backend would take the printer from under the download for a receipt
  // printed meanwhile, so the printer's own queues hold their jobs until it is over.
  const ScopedQueueMove queues(dlg, "USB:");
  dlg.m_nDownloadMode = kWirelessModuleJob;
  int32_t bootFlag = 0;
  if (ModeBaseOf(dlg.IdentifyPrinter(dlg.m_strPort, baud, kWirelessModuleJob, bootFlag)) !=
      kWirelessModeBase) {
    return std::nullopt;
  }
  // The identification may find a WiFi module without looking at the file, so a Bluetooth file
  // can still meet a WiFi module here.
  if (dlg.m_nPrinterModel != dlg.m_nFileModel) {
    dlg.ShowMessage(MsgId::WirelessModuleMismatch);
    return std::nullopt;
  }
  // Only now is it known that the printer takes the file.
  dlg.m_host.Diagnostic("about to download " + dlg.m_strFilePath + " (" +
                        std::string(ModuleName(dlg.m_nFileModel)) + " module firmware, " +
                        std::to_string(file.size()) + " bytes) to " + dlg.m_strPort);
  if (StoppedBeforeSending(dlg.m_host)) return std::nullopt;
  const MsgId question =
      dlg.m_nFileModel == kBluetoothModule ? MsgId::ConfirmBluetooth : MsgId::ConfirmWifi;
  if (dlg.ShowMessage(question) != MsgAnswer::Yes || StoppedBeforeSending(dlg.m_host))
    return std::nullopt;
  return dlg.TransferImage(dlg.m_strPort, baud, dlg.m_nDownloadMode, kWirelessModeBase, file.data(),
                           static_cast<int32_t>(file.size()));
}

}  // namespace

void CVANTORNDlg::OnWirelessFw() {
  (void)DownloadWirelessFirmware();
}

bool CVANTORNDlg::DownloadWirelessFirmware() {
  if (m_strFilePath.empty() || !EndsInBin(m_strFileName)) {
    ShowMessage(MsgId::WirelessNoFile);
    return false;
  }
  if (!IsModuleModel(m_nFileModel)) {
    ShowMessage(MsgId::WirelessNotModuleFile);
    return false;
  }
  // The cursor has ended before the outcome is shown.
  const std::optional<int32_t> written = IdentifyAskSend(*this, m_fileBytes);
  if (!written) return false;
  if (*written != static_cast<int32_t>(m_fileBytes.size() + frame::kOverhead)) {
    ShowMessage(MsgId::WirelessNotDownloaded);
    return false;
  }
  ShowMessage(m_nFileModel == kBluetoothModule ? MsgId::BluetoothCompleted : MsgId::WifiCompleted);
  return true;
}
