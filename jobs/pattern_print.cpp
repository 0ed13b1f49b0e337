// The test pattern behind "패턴인쇄": a check of the cable and port before a download. It needs no
// identification and moves no print queues, so it can show whether the port itself works.
#include "jobs/pattern_print.h"

#include "engine/wait_cursor.h"
#include "printer/identify.h"
#include "printer/printer_commands.h"

PatternOutcome RunPatternJob(const PatternRequest& request, PortLink& link, JobWindow& window) {
  const WaitCursor cursor(window.host());
  const int32_t baud = request.port.Baud();
  // Whatever the flow-control list holds, the pattern goes out without flow control.
  const PortConfig config = request.port.Config(baud, 0);
  const Result<int32_t, ExchangeFailure> taken = PrintTestPattern(link, config, request.selfMenu);
  if (!taken) {
    window.ShowOpenFailed(MsgId::PatternPortUnableToConnect, link);
    return {};
  }
  PatternOutcome outcome{true, {}};
  outcome.transfer.total = static_cast<int64_t>(
      printer_wire::kPattern.size() + (request.selfMenu ? printer_wire::kPatternSelfMenu.size()
                                                        : printer_wire::kPatternCut.size()));
  outcome.transfer.written = taken.value();
  outcome.transfer.taken = taken.value();
  return outcome;
}
