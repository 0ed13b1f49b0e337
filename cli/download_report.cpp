#include "cli/download_report.h"

#include <optional>
#include <string>

#include "link/port_config.h"
#include "printer/model_token.h"

JsonValue OrNull(const std::string& text) {
  return text.empty() ? JsonValue() : JsonValue(text);
}

void ReportDownload(CommandContext& context, bool completed, JsonValue::Object beside,
                    std::chrono::steady_clock::duration took) {
  const CVANTORNDlg& dlg = context.dlg;
  JsonValue::Object port{{"name", dlg.m_cbPort.GetText()}};
  if (PortKindOf(dlg.m_cbPort.GetText()) == PortKind::Tcp) {
    port.emplace_back("address", FormatIpAddress(dlg.m_ipAddr.address));
  }
  const std::optional<int> version = VersionNumber(dlg.m_strPrinterToken);
  context.report.emplace_back("completed", completed);
  context.report.emplace_back("port", std::move(port));
  for (auto& field : beside) context.report.push_back(std::move(field));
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
