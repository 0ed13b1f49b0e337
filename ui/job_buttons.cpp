// The buttons that start a job: each builds the job's request from the window's state, runs the
// job, and keeps what its outcome says.
#include "jobs/firmware_job.h"
#include "jobs/font_job.h"
#include "jobs/pattern_print.h"
#include "jobs/wireless_job.h"
#include "ui/dialog.h"

// Runs the four jobs, each in the order window, request, job, apply. The On handlers drop the
// result; the members they call return it for other callers. Printer facts come back in the
// outcome, so the JobWindow is not read again, and a job that throws skips its Apply step.
void CVANTORNDlg::OnPrinterFw() {
  (void)DownloadPrinterFirmware();
}

bool CVANTORNDlg::DownloadPrinterFirmware() {
  JobWindow window = Window();
  // The QueueMoves temporary is gone when this statement ends, before the outcome is applied.
  const FirmwareOutcome outcome =
      RunFirmwareJob(MakeFirmwareRequest(false), window, QueueMoves(m_movedQueues));
  ApplyFirmwareOutcome(outcome);
  return outcome.completed;
}

void CVANTORNDlg::OnExtFont() {
  (void)DownloadExtFont();
}

FontDownloadReport CVANTORNDlg::DownloadExtFont() {
  JobWindow window = Window();
  const FontOutcome outcome = RunFontJob(MakeFontRequest(), window, QueueMoves(m_movedQueues));
  ApplyFontOutcome(outcome);
  return outcome.report;
}

void CVANTORNDlg::OnWirelessFw() {
  (void)DownloadWirelessFirmware();
}

bool CVANTORNDlg::DownloadWirelessFirmware() {
  JobWindow window = Window();
  const WirelessOutcome outcome =
      RunWirelessJob(MakeWirelessRequest(), window, QueueMoves(m_movedQueues));
  ApplyWirelessOutcome(outcome);
  return outcome.completed;
}

void CVANTORNDlg::OnPatternPrint() {
  (void)PrintPattern();
}

bool CVANTORNDlg::PrintPattern() {
  // Must come first, so that the window and the request are built from what the controls hold now.
  UpdateData(true);
  JobWindow window = Window();
  const PatternOutcome outcome = RunPatternJob(MakePatternRequest(), window);
  ApplyPatternOutcome(outcome);
  return outcome.printed;
}
