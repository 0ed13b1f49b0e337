// `vantorn identify`: asks the attached printer who it is, as a download would, and shows what
// each job would make of its answer, so a technician can check a printer before loading anything.
#include <optional>
#include <string>
#include <variant>

#include "cli/commands.h"
#include "engine/printer_queries.h"
#include "printer/model_rules.h"
#include "printer/model_token.h"
#include "util/printable_text.h"

ExitStatus RunIdentify(CommandContext& context) {
  if (!context.options.arguments.empty()) {
    context.usageError = "identify takes no arguments";
    return ExitStatus::Usage;
  }
  const PortChoice& port = context.port;
  JobWindow window = context.Window();
  const auto exchanged =
      ExchangeModelToken(context.link, port.Config(port.Baud(), port.flowControl), window);
  if (const auto* failed = std::get_if<identification::LinkFailed>(&exchanged)) {
    context.result = ExchangeFailureNumber(failed->code);
    return ExitStatus::Failed;
  }
  context.result = 0;
  const std::string& token = std::get<std::string>(exchanged);
  // Line noise or a device that is not a printer can answer the exchange; no model is read from
  // that, and a script must not take it for a printer.
  if (!IsModelToken(token)) {
    window.host().Diagnostic(token.empty() ? "the printer's reply holds no model token"
                                           : "the printer's reply \"" + PrintableText(token) +
                                                 "\" is not a model token (bytes other than "
                                                 "printable ASCII)");
    if (context.options.json) context.report.emplace_back("token", token);
    return ExitStatus::Failed;
  }

  const int printerModel = PrinterModelFromToken(token);
  const int fontModel = FontPrinterModelFromToken(token);
  const int boot = IsRecoveryToken(token) ? 1 : 0;
  const std::optional<int> version = VersionNumber(token);
  const int fontFamily = FontFamily(token, fontModel);

  if (context.options.json) {
    context.report.emplace_back("token", token);
    context.report.emplace_back("printer_model", printerModel);
    context.report.emplace_back("font_printer_model", fontModel);
    context.report.emplace_back("boot", boot);
    context.report.emplace_back("version", version ? JsonValue(*version) : JsonValue());
    context.report.emplace_back("font_family", fontFamily);
  } else {
    // The token is the printer's bytes, which may hold anything; the JSON escapes them its own way.
    context.out << "token               " << PrintableText(token) << "\n"
                << "printer model       " << printerModel << "\n"
                << "font printer model  " << fontModel << "\n"
                << "boot                " << boot << (boot == 1 ? " (recovery mode)" : "") << "\n"
                << "version             " << (version ? std::to_string(*version) : "none") << "\n"
                << "font family         " << fontFamily << "\n";
  }
  return ExitStatus::Success;
}
