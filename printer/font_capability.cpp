// The font job's question to the printer: which font family its firmware takes, and whether its
// model takes font downloads at all.
#include "printer/model_rules.h"
#include "ui/dialog.h"

int32_t CVANTORNDlg::QueryFontCapability(const std::string& portName, int32_t baud, int32_t jobKind,
                                         int32_t& fontFamily, int32_t& bootFlag) {
  // Fonts always go without flow control, whatever the window's list shows.
  const PortConfig config = PortConfigFor(portName, baud, 0);
  m_nPrinterModel = 0;
  std::string token;
  const int32_t exchanged = ExchangeModelToken(config, token);
  if (exchanged < 0) return exchanged;

  m_nPrinterModel = FontPrinterModelFromToken(token);
  bootFlag = IsRecoveryToken(token) ? 1 : 0;
  if (jobKind != 5) return 0;
  if (bootFlag == 1) {
    ShowMessage(MsgId::FontRecoveryMode);
    return 0;
  }
  fontFamily = FontFamily(token, m_nPrinterModel);
  const Verdict verdict = FontVerdict(m_nPrinterModel, m_nFileModel);
  if (verdict.message) ShowMessage(*verdict.message);
  return verdict.result;
}
