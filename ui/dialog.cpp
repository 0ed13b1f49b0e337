#include "ui/dialog.h"

#include "link/port_config.h"
#include "ui/language.h"

namespace {

template <size_t N>
void Fill(ComboBox& list, const std::array<std::string_view, N>& items, int selection) {
  list.ResetContent();
  for (std::string_view item : items) list.AddString(item);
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
}

void CVANTORNDlg::OnInitDialog() {
  m_nFirmwareCount = 0;
  m_nFontCount = 0;
  m_bKorean = KoreanFromEnvironment();
  m_ipAddr.SetText(m_strIPDefault);
  Fill(m_cbPort, kPortItems, 12);
  Fill(m_cbBaud, kBaudItems, 4);
  Fill(m_cbFlow, kFlowItems, 1);
  m_chkSelf.checked = true;
}

MsgAnswer CVANTORNDlg::ShowMessage(MsgId id) {
  const MessagePair& message = Message(id);
  const std::string text(m_bKorean != 0 ? message.korean : message.english);
  if (message.caption.empty()) return m_host.AppMessageBox(text, message.style);
  return m_host.MessageBox(text, std::string(message.caption), message.style);
}

PortConfig CVANTORNDlg::PortConfigFor(std::string_view portName, int32_t baud,
                                      int32_t flowControl) const {
  return FillPortConfig(portName, m_cbPort.GetText(), m_ipAddr.address, baud, flowControl);
}
