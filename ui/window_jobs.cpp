// The buttons that start a job: each builds the job's request from the window's state, runs the
// job on the window's port link, and keeps what its outcome says.
#include <string>

#include "jobs/firmware_job.h"
#include "jobs/font_job.h"
#include "jobs/pattern_print.h"
#include "jobs/wireless_job.h"
#include "ui/window_model.h"

PortChoice WindowModel::ChosenPort() const {
  return {SelectedPort(), baudList_.GetText(), flowList_.GetCurSel(), address_.address,
          kPrinterTcpPort};
}

JobWindow WindowModel::Window() const {
  MessageFacts facts = FactsOf(ChosenPort(), ChosenFileOf(file_));
  facts.printerToken = printer_.token;
  facts.printerModel = printer_.model;
  facts.exchangeFailure = printer_.exchangeFailure;
  facts.lastTransfer = lastTransfer_;
  return {host_, korean_, std::move(facts)};
}

void WindowModel::KeepPrinter(const PrinterFacts& printer, const TransferReport& transfer) {
  printer_ = printer;
  lastTransfer_ = transfer;
}

// The counters count this session's completed downloads; the system showed them but never
// counted.
void WindowModel::Count(int id, int& counter) {
  SetItemText(id, std::to_string(++counter));
}

void WindowModel::DownloadFirmware() {
  JobWindow window = Window();
  const FirmwareOutcome outcome = RunFirmwareJob({ChosenPort(), ChosenFileOf(file_), false}, link_,
                                                 window, QueueMoves(movedQueues_));
  if (outcome.nameModel) file_.model = file_.fmwModel = *outcome.nameModel;
  KeepPrinter(outcome.printer, outcome.transfer);
  if (outcome.counted) Count(kIdFirmwareCount, firmwareCount_);
}

void WindowModel::DownloadFont() {
  JobWindow window = Window();
  const FontOutcome outcome =
      RunFontJob({ChosenPort(), file_.model}, link_, window, QueueMoves(movedQueues_));
  KeepPrinter(outcome.printer, outcome.transfer);
  if (outcome.report.completed) Count(kIdFontCount, fontCount_);
}

void WindowModel::DownloadWirelessFirmware() {
  JobWindow window = Window();
  const WirelessOutcome outcome =
      RunWirelessJob({ChosenPort(), ChosenFileOf(file_)}, link_, window, QueueMoves(movedQueues_));
  KeepPrinter(outcome.printer, outcome.transfer);
}

void WindowModel::PrintPattern() {
  UpdateData(true);
  JobWindow window = Window();
  const PatternOutcome outcome = RunPatternJob({ChosenPort(), selfTest_.checked}, link_, window);
  if (outcome.printed) lastTransfer_ = outcome.transfer;
}
