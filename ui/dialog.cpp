/*
 * Builds the dialog's control models from the window template, brings them to their start-up state
 * and adjusts them to the selected port. Control ids resolve in GetDlgItem, either to a bound
 * member or to an entry of m_items, which the constructor fills before an operation can look one
 * up. The file path and serial text exist both as members and as edit texts, and UpdateData copies
 * them one way or the other. ReadPortChoice and PortConfigFor turn the selections into what a job
 * needs.
 */
#include "ui/dialog.h"

#include <algorithm>
#include <utility>

#include "link/port_config.h"
#include "ui/language.h"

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

constexpr std::array kJobControls{kIdFileOpen,      kIdPrinterFw,    kIdExtFont, kIdWirelessFw,
                                  kIdResetCounters, kIdPatternPrint, kIdOk};

constexpr std::array kNotifiedDevices{DeviceClass::Usb, DeviceClass::Disk, DeviceClass::Hid,
                                      DeviceClass::Network};

// Replaces the list's entries, so a repeated start-up does not append duplicates.
template <size_t N>
void Fill(ComboBox& list, const std::array<std::string_view, N>& items, int selection) {
  list.ResetContent();
  for (std::string_view item : items) list.AddString(item);
  // Has to follow the additions: on an empty list any index is out of range and would leave -1.
  list.SetCurSel(selection);
}

}  // namespace

CVANTORNDlg::CVANTORNDlg(WindowHost& host)
    : m_host(host),
      m_hIcon(kIconResource),
      m_strIPDefault("0.0.0.0"),
      m_strFilePath("File Path"),
      m_strSerialInfo("Data Lenght=8,Stop Bit=1,Parity=None,HandShake=DTR/DSR") {
  m_stLogo.bitmap = kLogoBitmap;
  for (const DlgItemTemplate& item : MainDialogTemplate().items) {
    // Items with this id get no model, so GetDlgItem(kIdStatic) throws std::out_of_range.
    if (item.id == kIdStatic) continue;
    if (item.id == kIdPort || item.id == kIdBaud || item.id == kIdFlow || item.id == kIdIpAddress ||
        item.id == kIdSelf || item.id == kIdLogo) {
      // Assigning through a Control reference replaces just the two base flags, so the bitmap set
      // above survives.
      GetDlgItem(item.id) = Control{item.enabled, item.visible};
      continue;
    }
    Edit& model = m_items[item.id];
    model.enabled = item.enabled;
    model.visible = item.visible;
    model.text = item.caption;
  }
}

bool CVANTORNDlg::OnInitDialog() {
  // Puts the constructor's default texts over the template captions of the two edits.
  UpdateData(false);
  OnResetCounters();
  m_bKorean = KoreanFromEnvironment();
  if (m_bKorean != 0) {
    for (const auto& [id, caption] : kKoreanCaptions) SetDlgItemText(id, caption);
  }
  ShowServiceStrip(false);
  m_ipAddr.SetText(m_strIPDefault);
  Fill(m_cbPort, kPortItems, kUsbPortIndex);
  // Index 4 is the fifth entry, 115200; the 1 below selects DTR/DSR in the flow list.
  Fill(m_cbBaud, kBaudItems, 4);
  Fill(m_cbFlow, kFlowItems, 1);
  m_chkSelf.checked = true;
  m_stLogo.visible = true;
  // Comes last, so a failure returns with the lists, texts and captions already set. The first
  // error ends the loop, and the classes after it are not registered.
  for (DeviceClass deviceClass : kNotifiedDevices) {
    const int error = m_host.RegisterDeviceNotification(deviceClass);
    if (error != 0) {
      ShowMessage(MsgId::DeviceNotificationFailed, SystemErrorText(error));
      return false;
    }
  }
  return true;
}

void CVANTORNDlg::OnSelchangePort() {
  const int selection = m_cbPort.GetCurSel();
  // Without this, -1 would pass the serial test below and enable the baud and flow lists.
  if (selection < 0) return;
  // Relies on the serial entries leading the list: 8 (COM9) is serial, 9 (LPT1) is not.
  const bool serial = selection <= kLastSerialPortIndex;
  m_cbBaud.enabled = serial;
  m_cbFlow.enabled = serial;
  GetDlgItem(kIdSerialInfo).visible = serial;
  m_ipAddr.enabled = selection == kTcpPortIndex;
  // Changes the member alone; the edit shows the new text after the next UpdateData(false).
  if (serial) m_strSerialInfo = "Data Lenght=8, Stop Bit=1, Parity=None, HandShake=DTR/DSR";
}

void CVANTORNDlg::ShowServiceStrip(bool show) {
  for (int id : kHiddenAtStart) GetDlgItem(id).visible = show;
}

std::string_view CVANTORNDlg::ServiceStripMenuText() const {
  return m_bKorean != 0 ? "서비스 기능(&S)" : "&Service controls";
}

void CVANTORNDlg::OnResetCounters() {
  m_nFirmwareCount = 0;
  m_nFontCount = 0;
  SetDlgItemText(kIdFontCount, "0");
  SetDlgItemText(kIdFirmwareCount, "0");
}

void CVANTORNDlg::UpdateData(bool saveAndValidate) {
  if (saveAndValidate) {
    m_strFilePath = GetDlgItemText(kIdFilePath);
    m_strSerialInfo = GetDlgItemText(kIdSerialInfo);
  } else {
    SetDlgItemText(kIdFilePath, m_strFilePath);
    SetDlgItemText(kIdSerialInfo, m_strSerialInfo);
  }
}

Control& CVANTORNDlg::GetDlgItem(int id) {
  // Casting const away is valid because this overload runs on a non-const object, whose members
  // the const lookup returns.
  return const_cast<Control&>(std::as_const(*this).GetDlgItem(id));
}

const Control& CVANTORNDlg::GetDlgItem(int id) const {
  switch (id) {
    case kIdPort:
      return m_cbPort;
    case kIdBaud:
      return m_cbBaud;
    case kIdFlow:
      return m_cbFlow;
    case kIdIpAddress:
      return m_ipAddr;
    case kIdSelf:
      return m_chkSelf;
    case kIdLogo:
      return m_stLogo;
    default:
      return m_items.at(id);
  }
}

void CVANTORNDlg::SetDlgItemText(int id, std::string_view text) {
  // Ids bound to members, such as kIdPort, have no entry in m_items and make at() throw instead of
  // adding one.
  m_items.at(id).text = text;
}

const std::string& CVANTORNDlg::GetDlgItemText(int id) const {
  return m_items.at(id).text;
}

bool CVANTORNDlg::EnabledOnScreen(int id) const {
  // The lock overrides the model without changing it, so a button returns to its own state once
  // m_bJobRunning is cleared.
  if (m_bJobRunning &&
      std::find(kJobControls.begin(), kJobControls.end(), id) != kJobControls.end())
    return false;
  return GetDlgItem(id).enabled;
}

MsgAnswer CVANTORNDlg::ShowMessage(MsgId id, std::string_view systemText) {
  return ShowMessageWithDetails(id, systemText, MessageDetails(id));
}

MsgAnswer CVANTORNDlg::ShowMessageWithDetails(MsgId id, std::string_view systemText,
                                              const std::string& details) {
  return ShowMessageOn(m_host, m_bKorean != 0, id, systemText, details);
}

int32_t CVANTORNDlg::ReadPortChoice() {
  m_strPortItem = m_cbPort.GetText();
  m_strPort = m_strPortItem;
  m_strBaud = m_cbBaud.GetText();
  // With no baud selected the text is empty and atoi gives 0.
  return static_cast<int32_t>(std::atoi(m_strBaud.c_str()));
}

PortConfig CVANTORNDlg::PortConfigFor(std::string_view portName, int32_t baud,
                                      int32_t flowControl) const {
  PortConfig config =
      FillPortConfig(portName, m_cbPort.GetText(), m_ipAddr.address, baud, flowControl);
  // On TCP/IP the caller's baud is dropped: a baud of 115200 still yields port 9100 while
  // m_nTcpPort has its default.
  if (config.kind == PortKind::Tcp) config.baudOrPort = m_nTcpPort;
  return config;
}
