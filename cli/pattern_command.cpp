// `vantorn pattern`: the window's pattern print, so a technician can check a cable and port from a
// script before a download.
#include "cli/commands.h"
#include "printer/identify_result.h"
#include "printer/printer_commands.h"

ExitStatus RunPattern(CommandContext& context) {
  if (!context.options.arguments.empty()) {
    context.usageError = "pattern takes no arguments";
    return ExitStatus::Usage;
  }
  CVANTORNDlg& dlg = context.dlg;
  dlg.m_chkSelf.checked = !context.options.noSelf;
  const bool printed = dlg.PrintPattern();
  context.result = printed ? 0 : kPortNotOpened;
  const size_t bytes =
      printer_wire::kPattern.size() + (dlg.m_chkSelf.checked ? printer_wire::kPatternSelfMenu.size()
                                                             : printer_wire::kPatternCut.size());
  const char* closing = dlg.m_chkSelf.checked ? "self-test menu" : "cut";
  if (context.options.json) {
    context.report.emplace_back("printed", printed);
    context.report.emplace_back("closing", closing);
    context.report.emplace_back("bytes", printed ? static_cast<int64_t>(bytes) : 0);
  } else if (printed) {
    context.out << "sent the test pattern and the " << closing << " command (" << bytes
                << " bytes)\n";
  }
  return printed ? ExitStatus::Success : ExitStatus::Failed;
}
