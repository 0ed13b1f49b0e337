// The "Ext' Font" job: the printer is asked which font family its firmware takes before the
// operator is asked, since the question names that family; the image goes out as one download
// frame. Every way out gives moved print queues back and ends the wait cursor.
#include <array>
#include <cstdlib>
#include <optional>
#include <string>

#include "fonts/catalogue.h"
#include "fonts/font_payload.h"
#include "fonts/scramble_key.h"
#include "link/download_frame.h"
#include "link/port_config.h"
#include "link/port_link.h"
#include "printer/identify_result.h"
#include "ui/dialog.h"
#include "ui/scoped_queue_move.h"
#include "ui/wait_cursor.h"
#include "util/settings.h"
#include "util/sha256.h"

namespace {

// The question of each font family code 1 to 9; codes 3 and 6 ask the same, for different images.
constexpr std::array<MsgId, 9> kQuestions{
    MsgId::ConfirmBig5Font,        MsgId::ConfirmGb2312Font,   MsgId::ConfirmKoreanFont,
    MsgId::ConfirmKanjiFont,       MsgId::ConfirmKoreanUFont,  MsgId::ConfirmKoreanFont,
    MsgId::ConfirmKorean24ColFont, MsgId::ConfirmGbKoreanFont, MsgId::ConfirmKorean3Font,
};

// "FONT_GB2312 + FONT_KOREAN (1171456 bytes)": what a technician reads in a log.
std::string PayloadText(const FontFamilyEntry& entry, bool scrambled) {
  std::string text(FontImageOf(entry.image).name);
  if (entry.secondImage) text += " + " + std::string(FontImageOf(*entry.secondImage).name);
  text += " (" + std::to_string(entry.payloadSize) + " bytes";
  return text + (scrambled ? ", scrambled)" : ")");
}

// The key for a payload that goes scrambled, or nullopt after the refusal's message: without the
// right key the printer would store garbage, so nothing is sent.
std::optional<FontScrambleKey> ScrambleKey(CVANTORNDlg& dlg) {
  const Result<std::optional<ConfiguredScrambleKey>> key = ReadFontScrambleKey();
  if (!key) {
    dlg.ShowMessage(MsgId::FontScrambleKeyUnusable, key.failure().reason);
    return std::nullopt;
  }
  if (!key.value()) {
    dlg.ShowMessage(MsgId::FontScrambleKeyMissing);
    return std::nullopt;
  }
  if (!key.value()->warning.empty()) dlg.m_host.Diagnostic(key.value()->warning);
  // Without a key the message's details carry these; with one they are still worth a word.
  for (const std::string& line : UnknownSettingLines(SettingFiles())) dlg.m_host.Diagnostic(line);
  return key.value()->key;
}

// From the query to the transfer, with the port chosen and the queues moved: the transfer's
// result, or nullopt when nothing was sent.
std::optional<int32_t> QueryAskSend(CVANTORNDlg& dlg, int32_t baud, FontDownloadReport& report) {
  int32_t family = 0;
  int32_t bootFlag = 0;
  const std::optional<int32_t> modeBase =
      ModeBaseOf(dlg.QueryFontCapability(dlg.m_strPort, baud, kFontJob, family, bootFlag));
  if (!modeBase) return std::nullopt;
  const int32_t result = *modeBase;
  report.family = family;
  const FontFamilyEntry* entry = FontFamilyEntryOf(family);
  if (entry == nullptr) {
    dlg.ShowMessage(MsgId::FontNotSupported);
    return std::nullopt;
  }
  report.scrambled = FontPayloadScrambled(*entry, dlg.m_nPrinterModel);
  // The key is read only for a payload that needs it, and before the question, so that an
  // operator is not asked for a download that cannot go out.
  std::optional<FontScrambleKey> key;
  if (report.scrambled && !(key = ScrambleKey(dlg))) return std::nullopt;
  dlg.m_host.Diagnostic("about to download " + PayloadText(*entry, report.scrambled) + " to " +
                        dlg.m_strPortItem +
                        (dlg.m_strPort != dlg.m_strPortItem ? " " + dlg.m_strPort : "") +
                        " with mode base " + std::to_string(result));
  if (dlg.ShowMessage(kQuestions.at(static_cast<size_t>(family - 1))) != MsgAnswer::Yes) {
    return std::nullopt;
  }
  if (dlg.m_host.StopRequested()) {
    dlg.m_host.Diagnostic("stopped on request before anything was sent to the printer");
    return std::nullopt;
  }
  // The working copy, if any, is released as soon as the transfer is done.
  const FontPayload payload =
      key ? FontPayload::Scrambled(*entry, *key) : FontPayload::Stored(*entry);
  const std::span<const uint8_t> bytes = payload.bytes();
  // With the plain image public, the scrambled bytes in a trace would give the key away.
  std::optional<TraceWithheld> withheld;
  if (key) {
    withheld.emplace();
    report.scrambledSha256 = Sha256Hex(bytes);
  }
  return dlg.TransferImage(dlg.m_strPort, baud, dlg.m_nDownloadMode, result, bytes.data(),
                           static_cast<int32_t>(bytes.size()));
}

}  // namespace

void CVANTORNDlg::OnExtFont() {
  (void)DownloadExtFont();
}

FontDownloadReport CVANTORNDlg::DownloadExtFont() {
  FontDownloadReport report;
  // The queues are back and the cursor ended before the outcome is shown.
  const std::optional<int32_t> written = [&]() -> std::optional<int32_t> {
    const WaitCursor cursor(m_host);
    int32_t baud = ReadPortChoice();
    if (PortKindOf(m_strPortItem) == PortKind::Tcp) {
      m_strPort = m_ipAddr.GetText();
      baud = kPrinterTcpPort;
    }
    const std::optional<ScopedQueueMove> queues = HoldQueuesFor(*this, m_strPortItem);
    m_nDownloadMode = kFontJob;
    return QueryAskSend(*this, baud, report);
  }();
  if (!written) return report;
  const FontFamilyEntry& entry = *FontFamilyEntryOf(report.family);
  report.completed = *written == static_cast<int32_t>(entry.payloadSize + frame::kOverhead);
  if (report.completed) SetDlgItemText(kIdFontCount, std::to_string(++m_nFontCount));
  ShowMessage(report.completed ? MsgId::FontCompleted : MsgId::FontNotDownloaded);
  return report;
}
