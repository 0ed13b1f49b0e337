/*
 * Keeps the state of the main window's controls as plain data and applies the rules between them.
 * The constructor makes an entry for the template's controls, Start then fills the texts and lists
 * and registers for device changes, and later calls reach a control by its id through Item.
 * Message boxes and device registration go out through host_. The port list and portNames_ run in
 * parallel: the list holds what is shown, portNames_ the bare name at the same index.
 */
#include "ui/window_model.h"

#include <algorithm>
#include <utility>

#include "engine/language.h"
#include "link/port_config.h"
#include "link/port_devices.h"
#include "link/port_names.h"
#include "spooler/queue_journal.h"
#include "util/run_lock.h"

namespace {

// The Korean captions of five buttons. The line break is the one the multi-line buttons break on.
constexpr std::array<std::pair<int, std::string_view>, 5> kKoreanCaptions{{
    {kIdPrinterFw, "프린터 펌웨어\r\n다운로드"},
    {kIdExtFont, "폰트 다운로드"},
    {kIdWirelessFw, "블루투스/WiFi\r\n펌웨어 다운로드"},
    {kIdFileOpen, "파일 열기"},
    {kIdOk, "종료"},
}};

// They lie in the strip of the window that the start-up cuts off.
constexpr std::array kHiddenAtStart{kIdFirmwareCountLabel, kIdFirmwareCount, kIdFontCountLabel,
                                    kIdFontCount,          kIdResetCounters, kIdSelf,
                                    kIdPatternPrint};

// Disabled on screen while a job runs, by EnabledOnScreen; their own enabled values are not
// touched, so they come back as they were.
constexpr std::array kJobControls{kIdFileOpen,      kIdPrinterFw,    kIdExtFont, kIdWirelessFw,
                                  kIdResetCounters, kIdPatternPrint, kIdOk};

constexpr std::array kNotifiedDevices{DeviceClass::Usb, DeviceClass::Disk, DeviceClass::Hid,
                                      DeviceClass::Network};

template <size_t N>
void Fill(ComboBox& list, const std::array<std::string_view, N>& items, int selection) {
  // Emptied first, so that filling a list again does not double its items.
  list.ResetContent();
  for (std::string_view item : items) list.AddString(item);
  list.SetCurSel(selection);
}

}  // namespace

WindowModel::WindowModel(WindowHost& host)
    : host_(host), serialInfo_("Data Lenght=8,Stop Bit=1,Parity=None,HandShake=DTR/DSR") {
  file_.path = "File Path";
  logo_.bitmap = kLogoBitmap;
  for (const DlgItemTemplate& item : MainDialogTemplate().items) {
    // These get no entry in items_, so they cannot be looked up by id later.
    if (item.id == kIdStatic) continue;
    // These ids have members of their own types and must match the cases in Item: one listed there
    // but not here would have its template state put in items_, where Item never looks.
    if (item.id == kIdPort || item.id == kIdBaud || item.id == kIdFlow || item.id == kIdIpAddress ||
        item.id == kIdSelf || item.id == kIdLogo) {
      // Assigning through Control& sets only the enabled and visible state; what the list, address
      // or logo type adds to Control stays.
      Item(item.id) = Control{item.enabled, item.visible};
      continue;
    }
    Edit& model = items_[item.id];
    model.enabled = item.enabled;
    model.visible = item.visible;
    model.text = item.caption;
  }
}

bool WindowModel::Start() {
  // Puts the constructor's path and serial text into their items.
  UpdateData(false);
  ResetCounters();
  // Must come before the first message, because Window passes korean_ on to it.
  korean_ = KoreanFromEnvironment() != 0;
  if (korean_) {
    for (const auto& [id, caption] : kKoreanCaptions) SetItemText(id, caption);
  }
  ShowServiceStrip(false);
  address_.SetText("0.0.0.0");
  FillPortList();
  Fill(baudList_, kBaudItems, kDefaultBaudIndex);
  Fill(flowList_, kFlowItems, kDefaultFlowIndex);
  selfTest_.checked = true;
  logo_.visible = true;
  for (DeviceClass deviceClass : kNotifiedDevices) {
    const int error = host_.RegisterDeviceNotification(deviceClass);
    if (error != 0) {
      ShowMessage(MsgId::DeviceNotificationFailed, SystemErrorText(error));
      // The first failure ends the start and the remaining classes are not registered; the
      // controls are already filled by then.
      return false;
    }
  }
  return true;
}

void WindowModel::FillPortList() {
  portNames_ = PortListItems(SerialPortsBeyondList());
  portList_.ResetContent();
  for (const std::string& port : portNames_) {
    // Only serial ports are looked up as devices; any other kind is listed without the mark.
    const bool present = PortKindOf(port) == PortKind::Serial &&
                         InspectPortDevice(PortDevicePath(port, link_.Devices())).present;
    portList_.AddString(present ? port + std::string(kPresentPortMark) : port);
  }
  // Searched by bare name, since the text in the list may carry the mark. A missing port gives -1,
  // which SelectedPort reads as no selection.
  portList_.SetCurSel(PortIndex(kUsbPortItem));
}

std::string WindowModel::SelectedPort() const {
  const int selection = portList_.GetCurSel();
  // Taken from portNames_, not from the list, so the mark never gets into a port name.
  return selection < 0 ? std::string() : portNames_.at(selection);
}

int WindowModel::PortIndex(std::string_view port) const {
  const auto found = std::find(portNames_.begin(), portNames_.end(), port);
  return found == portNames_.end() ? -1 : static_cast<int>(found - portNames_.begin());
}

void WindowModel::PortSelectionChanged() {
  if (portList_.GetCurSel() < 0) return;
  // A name of no known kind gives an empty optional, which equals neither kind: the serial
  // controls and the address are then all disabled.
  const std::optional<PortKind> kind = PortKindOf(SelectedPort());
  const bool serial = kind == PortKind::Serial;
  baudList_.enabled = serial;
  flowList_.enabled = serial;
  Item(kIdSerialInfo).visible = serial;
  address_.enabled = kind == PortKind::Tcp;
  if (serial) serialInfo_ = "Data Lenght=8, Stop Bit=1, Parity=None, HandShake=DTR/DSR";
}

void WindowModel::ShowServiceStrip(bool show) {
  for (int id : kHiddenAtStart) Item(id).visible = show;
}

// The ampersand marks S as the access key in both languages; the Korean text adds the letter in
// brackets because it has none of its own.
std::string_view WindowModel::ServiceStripMenuText() const {
  return korean_ ? "서비스 기능(&S)" : "&Service controls";
}

// Numbers and texts are reset together; Count adds one before it shows the number, so the next
// download shows 1.
void WindowModel::ResetCounters() {
  firmwareCount_ = 0;
  fontCount_ = 0;
  SetItemText(kIdFontCount, "0");
  SetItemText(kIdFirmwareCount, "0");
}

// True copies the items into the members, false the members into the items. A member changed in
// code is not in its item until a call with false, and a call with true before that overwrites it.
void WindowModel::UpdateData(bool saveAndValidate) {
  if (saveAndValidate) {
    file_.path = ItemText(kIdFilePath);
    serialInfo_ = ItemText(kIdSerialInfo);
  } else {
    SetItemText(kIdFilePath, file_.path);
    SetItemText(kIdSerialInfo, serialInfo_);
  }
}

Control& WindowModel::Item(int id) {
  // Lets the const overload do the lookup, so the switch exists once. Casting const away is
  // allowed because this object is not const here.
  return const_cast<Control&>(std::as_const(*this).Item(id));
}

const Control& WindowModel::Item(int id) const {
  switch (id) {
    case kIdPort:
      return portList_;
    case kIdBaud:
      return baudList_;
    case kIdFlow:
      return flowList_;
    case kIdIpAddress:
      return address_;
    case kIdSelf:
      return selfTest_;
    case kIdLogo:
      return logo_;
    default:
      // An id without an entry throws here instead of quietly adding one, as [] would.
      return items_.at(id);
  }
}

// Only for controls kept in items_: the ids with their own case in Item have no text here, and
// at() fails for them.
void WindowModel::SetItemText(int id, std::string_view text) {
  items_.at(id).text = text;
}

const std::string& WindowModel::ItemText(int id) const {
  return items_.at(id).text;
}

bool WindowModel::EnabledOnScreen(int id) const {
  // A running job overrides the control's own state; controls outside the list keep theirs.
  if (jobRunning_ && std::find(kJobControls.begin(), kJobControls.end(), id) != kJobControls.end())
    return false;
  return Item(id).enabled;
}

MsgAnswer WindowModel::ShowMessage(MsgId id, std::string_view systemText) {
  // Window is built anew for each message, so the message speaks of the port and file chosen now.
  return Window().Show(id, systemText);
}

void WindowModel::RecoverStrandedQueues() {
  const std::vector<std::string> lines = GiveBackStrandedQueues(StateDirectory(), link_.Devices());
  // With nothing given back there is nothing to tell, and no box appears.
  if (lines.empty()) return;
  std::string text;
  for (const std::string& line : lines) {
    host_.Diagnostic(line);
    // The break goes before each line but the first, so the box's text does not end in an empty
    // line.
    text += (text.empty() ? "" : "\n") + line;
  }
  host_.MessageBox(text, "Print queues", {MsgIcon::Exclamation, MsgButtons::Ok}, {});
}
