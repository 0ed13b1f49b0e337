// The WindowHost of the `vantorn` command: message boxes become lines on standard error, questions
// are asked on the terminal, and what a window would draw is left out.
#pragma once

#include <chrono>
#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/progress_text.h"
#include "engine/window_host.h"
#include "link/port_link.h"

class ConsoleHost : public WindowHost {
 public:
  struct Shown {
    std::string caption;
    std::string text;  // as the dialog gave it, line breaks included
    MsgStyle style;
    MsgAnswer answer = MsgAnswer::Ok;
    std::string details;
  };

  // err receives the messages. terminal: where the operator answers a question, nullptr when
  // there is no terminal; assumeYes answers every question Yes without asking.
  ConsoleHost(std::ostream& err, std::istream* terminal, bool assumeYes);

  // Whether err is a terminal that a progress line may be drawn on; off until set.
  void SetProgressOnTerminal(bool on) { progressOnTerminal_ = on; }
  // --progress json: each progress step as a JSON line on err naming target, instead of the
  // terminal's line.
  void SetProgressJson(std::string target) { progressJsonTarget_ = std::move(target); }

  const std::vector<Shown>& shown() const { return shown_; }

  // The message as "caption: text" on one line, its details (if any) on the next as
  // "vantorn: details".
  MsgAnswer MessageBox(const std::string& text, const std::string& caption, MsgStyle style,
                       const std::string& details) override;
  MsgAnswer AppMessageBox(const std::string& text, MsgStyle style,
                          const std::string& details) override;
  void BeginWaitCursor() override {}
  void EndWaitCursor() override {}
  // Nothing to choose from without a window: the command line names its files.
  std::optional<FileChoice> OpenFileDialog(const std::string&) override { return std::nullopt; }
  // The progress window becomes one line redrawn in place on err, when err is a terminal.
  void ProgressCreate() override;
  void ProgressSetRange(int, int) override {}
  void ProgressSetPos(int) override {}
  void ProgressBytes(int64_t sent, int64_t total, const std::optional<TransferPace>& pace) override;
  void ProgressBusy(std::chrono::seconds idle) override;
  void ProgressEnded(int64_t taken, int64_t total, bool tookAll) override;
  void ProgressDestroy() override;
  void PumpMessages() override {}
  void ShowAbout() override {}
  // A line on the error output, beside the messages.
  void Diagnostic(const std::string& line) override;
  bool StopRequested() override;

 private:
  MsgAnswer Ask(const std::string& line);
  // Says, once for each interrupt, that the transfer under way is finished first and how long that
  // takes (the seconds left, when known; busy: while the printer takes nothing).
  void NoteInterrupts(std::optional<long long> secondsLeft, bool busy);
  // "finishing the transfer (about 0:25 left), then stopping".
  void NoteStopAfterTransfer(std::optional<long long> secondsLeft, bool busy);
  void NoteInterruptedTransfer(const std::string& what);

  std::ostream& err_;
  std::istream* terminal_;
  bool assumeYes_;
  std::vector<Shown> shown_;
  bool progressOnTerminal_ = false;
  std::string progressJsonTarget_;  // empty: no JSON lines
  std::chrono::steady_clock::time_point progressDrawn_;
  bool progressShown_ = false;
  int64_t progressSent_ = 0;  // the last step's, for a busy printer's line
  int64_t progressTotal_ = 0;
  std::optional<TransferPace> progressPace_;
  int interruptsNoted_ = 0;
  std::chrono::steady_clock::time_point stopNoted_;  // when the stop after the transfer was said
};

// The console's progress line: "  42%  123456/293000 bytes  11.5 KiB/s  0:12 left".
std::string ProgressLine(int64_t sent, int64_t total, const std::optional<TransferPace>& pace);

// A message text's line breaks as single blanks, for a line of the console.
std::string OneLine(const std::string& text);

// "none", "exclamation", "stop", "information" or "question".
const char* IconName(MsgIcon icon);
// "ok", "yes" or "no".
const char* AnswerName(MsgAnswer answer);
