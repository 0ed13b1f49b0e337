#include "cli/download_report.h"

#include <algorithm>
#include <optional>
#include <string>

#include "cli/json.h"
#include "link/port_config.h"
#include "printer/model_rules.h"
#include "printer/model_token.h"
#include "util/sha256.h"
#include "util/text.h"

namespace {

JsonValue OrNull(const std::string& text) {
  return text.empty() ? JsonValue() : JsonValue(text);
}

// A module file's module as `--module` names it ("wifi"), so that no reader needs the codes; null
// for printer firmware.
JsonValue ModuleWord(int fileModel) {
  if (!IsModuleModel(fileModel)) return {};
  std::string word(ModuleName(fileModel));
  std::ranges::transform(word, word.begin(), AsciiLower);
  return word;
}

}  // namespace

void NoteChosenFile(CommandContext& context, const std::string& path, bool read) {
  if (!context.trace.IsOpen()) return;
  context.trace.Note("file", path);
  if (read) context.trace.Note("sha256", Sha256Hex(context.dlg.m_fileBytes));
}

void ReportDownload(CommandContext& context, bool done, JsonValue::Object sent,
                    std::chrono::steady_clock::duration took) {
  const CVANTORNDlg& dlg = context.dlg;
  JsonValue::Object port{{"name", dlg.m_cbPort.GetText()}};
  if (PortKindOf(dlg.m_cbPort.GetText()) == PortKind::Tcp) {
    port.emplace_back("address", FormatIpAddress(dlg.m_ipAddr.address));
  }
  const std::optional<int> version = VersionNumber(dlg.m_strPrinterToken);
  context.report.emplace_back("completed", done);
  context.report.emplace_back("port", std::move(port));
  for (auto& field : sent) context.report.push_back(std::move(field));
  context.report.emplace_back(
      "printer", JsonValue::Object{{"token", OrNull(dlg.m_strPrinterToken)},
                                   {"model_code", dlg.m_nPrinterModel},
                                   {"version", version ? JsonValue(*version) : JsonValue()}});
  context.report.emplace_back("bytes",
                              JsonValue::Object{{"total", dlg.m_lastTransfer.total},
                                                {"sent", dlg.m_lastTransfer.written},
                                                {"acknowledged", dlg.m_lastTransfer.taken}});
  context.report.emplace_back(
      "duration_ms",
      static_cast<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
}

void ReportDownload(CommandContext& context, const std::string& path, bool read, bool done,
                    std::chrono::steady_clock::duration took) {
  const CVANTORNDlg& dlg = context.dlg;
  const std::vector<uint8_t>& bytes = dlg.m_fileBytes;
  JsonValue::Object fields{
      {"file", JsonValue::Object{{"path", path},
                                 {"size", read ? static_cast<int64_t>(bytes.size()) : 0},
                                 {"sha256", read ? JsonValue(Sha256Hex(bytes)) : JsonValue()},
                                 {"model_tag", OrNull(dlg.m_strFileTag)},
                                 {"model_code", dlg.m_nFileModel},
                                 {"module", ModuleWord(dlg.m_nFileModel)}}}};
  ReportDownload(context, done, std::move(fields), took);
}
