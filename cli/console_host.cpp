#include "cli/console_host.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "cli/interrupt_guard.h"
#include "cli/progress_json.h"
#include "engine/progress_text.h"
#include "link/peer_watch.h"
#include "util/text.h"

// Message texts carry the line breaks of a window's box; a console line reads better with blanks.
std::string OneLine(const std::string& text) {
  std::string line;
  bool inBreak = false;
  for (const char c : text) {
    const bool isBreak = c == '\r' || c == '\n';
    if (isBreak && !inBreak) line += ' ';
    if (!isBreak) line += c;
    inBreak = isBreak;
  }
  return std::string(TrimEnd(line, " "));
}

const char* IconName(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::Exclamation:
      return "exclamation";
    case MsgIcon::Stop:
      return "stop";
    case MsgIcon::Information:
      return "information";
    case MsgIcon::Question:
      return "question";
    case MsgIcon::None:
      break;
  }
  return "none";
}

std::string ProgressLine(int64_t sent, int64_t total, const std::optional<TransferPace>& pace) {
  char line[128];
  const int percent = total > 0 ? static_cast<int>(sent * 100 / total) : 100;
  // The line is far shorter than the buffer for any 64-bit counts, so no piece is cut.
  const int n = std::snprintf(line, sizeof line, "%4d%%  %lld/%lld bytes", percent,
                              static_cast<long long>(sent), static_cast<long long>(total));
  if (!pace) {
    (void)std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "  -- KiB/s  -:-- left");
    return line;
  }
  (void)std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "  %.1f KiB/s  %s left",
                      pace->bytesPerSecond / 1024, MinutesSeconds(pace->secondsLeft).c_str());
  return line;
}

const char* AnswerName(MsgAnswer answer) {
  switch (answer) {
    case MsgAnswer::Yes:
      return "yes";
    case MsgAnswer::No:
      return "no";
    case MsgAnswer::Ok:
      break;
  }
  return "ok";
}

ConsoleHost::ConsoleHost(std::ostream& err, std::istream* terminal, bool assumeYes)
    : err_(err), terminal_(terminal), assumeYes_(assumeYes) {}

MsgAnswer ConsoleHost::MessageBox(const std::string& text, const std::string& caption,
                                  MsgStyle style, const std::string& details) {
  const std::string line = caption + ": " + OneLine(text);
  // A message in the middle of a transfer starts below its progress line.
  if (progressShown_) {
    err_ << '\n';
    progressShown_ = false;
  }
  MsgAnswer answer = MsgAnswer::Ok;
  if (style.buttons == MsgButtons::YesNo) {
    answer = Ask(line);
  } else {
    err_ << line << '\n';
  }
  shown_.push_back({caption, text, style, answer, details});
  // The system's own message names no device, file or count; the technician needs them to act.
  if (!details.empty()) err_ << "vantorn: " << details << '\n';
  err_.flush();
  return answer;
}

MsgAnswer ConsoleHost::AppMessageBox(const std::string& text, MsgStyle style,
                                     const std::string& details) {
  return MessageBox(text, kApplicationTitle, style, details);
}

void ConsoleHost::ProgressCreate() {
  progressPace_.reset();
  progressDrawn_ = {};
  progressShown_ = false;
}

void ConsoleHost::ProgressBytes(int64_t sent, int64_t total,
                                const std::optional<TransferPace>& pace) {
  progressSent_ = sent;
  progressTotal_ = total;
  progressPace_ = pace;
  const auto now = std::chrono::steady_clock::now();
  const std::optional<long long> secondsLeft =
      pace ? std::optional<long long>(pace->secondsLeft) : std::nullopt;
  if (InterruptGuard::Count() > interruptsNoted_) NoteInterrupts(secondsLeft, false);
  const bool json = !progressJsonTarget_.empty();
  // The operator who asked to stop waits for the transfer: a log without a progress line hears
  // how long, now and then.
  constexpr std::chrono::seconds kStopNoteInterval{10};
  if (interruptsNoted_ > 0 && !progressOnTerminal_ && !json && sent < total &&
      now - stopNoted_ >= kStopNoteInterval) {
    NoteStopAfterTransfer(secondsLeft, false);
  }
  if (!progressOnTerminal_ && !json) return;
  // A redraw per block would flood a slow terminal at TCP's block pace, and a reader of the JSON
  // lines as much.
  constexpr std::chrono::milliseconds kRedrawInterval{100};
  if (sent < total && now - progressDrawn_ < kRedrawInterval) return;
  progressDrawn_ = now;
  if (json) {
    err_ << ProgressJsonLine(SendingStep(progressJsonTarget_, sent, total, pace)) << '\n'
         << std::flush;
    return;
  }
  err_ << '\r' << ProgressLine(sent, total, pace) << (interruptsNoted_ > 0 ? "  then stopping" : "")
       << "\x1b[K" << std::flush;
  progressShown_ = true;
}

void ConsoleHost::ProgressEnded(int64_t taken, int64_t total, bool tookAll) {
  // A reader of the lines must not take a last "sending" line that counts every byte for success:
  // a printer can acknowledge them all and then reset the connection.
  if (progressJsonTarget_.empty()) return;
  err_ << ProgressJsonLine(EndStep(progressJsonTarget_, taken, total, tookAll)) << '\n'
       << std::flush;
}

void ConsoleHost::ProgressBusy(std::chrono::seconds idle) {
  if (InterruptGuard::Count() > interruptsNoted_) NoteInterrupts(std::nullopt, true);
  if (!progressJsonTarget_.empty()) {
    err_ << ProgressJsonLine(BusyStep(progressJsonTarget_, progressSent_, progressTotal_, idle))
         << '\n'
         << std::flush;
    return;
  }
  if (!progressOnTerminal_) return;
  err_ << '\r' << ProgressLine(progressSent_, progressTotal_, progressPace_) << "  "
       << BusyText(idle) << "\x1b[K" << std::flush;
  progressShown_ = true;
}

void ConsoleHost::ProgressDestroy() {
  // An interrupt while a connection drained the tail of the image reached no progress call.
  if (InterruptGuard::Count() > interruptsNoted_) {
    interruptsNoted_ = InterruptGuard::Count();
    NoteInterruptedTransfer(
        "the transfer has ended; the port is closed and any moved print queues given back next");
  }
  if (progressShown_) err_ << '\n' << std::flush;
  progressShown_ = false;
}

namespace {

// " (about 0:25 left)", or what a busy printer is given; empty when nothing tells the time.
std::string HowLongText(std::optional<long long> secondsLeft, bool busy) {
  if (busy) {
    return " (the printer is busy; it is waited for while it answers, at most " +
           std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kPeerWedged).count()) +
           " s without taking a byte)";
  }
  return secondsLeft ? " (about " + MinutesSeconds(*secondsLeft) + " left)" : std::string();
}

}  // namespace

// Said for each interrupt, as soon as normal code runs after the signal: the technician must know
// the command heard Ctrl-C, and a second press, why it still does not stop and how long it waits.
void ConsoleHost::NoteInterrupts(std::optional<long long> secondsLeft, bool busy) {
  const bool again = interruptsNoted_ > 0;
  interruptsNoted_ = InterruptGuard::Count();
  if (!again) {
    NoteStopAfterTransfer(secondsLeft, busy);
    return;
  }
  NoteInterruptedTransfer("again: still finishing the transfer under way first" +
                          HowLongText(secondsLeft, busy) +
                          ", since a cut-off image leaves the printer unusable; then the port is "
                          "closed and any moved print queues given back");
}

void ConsoleHost::NoteStopAfterTransfer(std::optional<long long> secondsLeft, bool busy) {
  stopNoted_ = std::chrono::steady_clock::now();
  NoteInterruptedTransfer("finishing the transfer" + HowLongText(secondsLeft, busy) +
                          ", then stopping");
}

void ConsoleHost::NoteInterruptedTransfer(const std::string& what) {
  if (progressShown_) {
    err_ << '\n';
    progressShown_ = false;
  }
  err_ << "vantorn: interrupted: " << what << '\n' << std::flush;
}

void ConsoleHost::Diagnostic(const std::string& line) {
  err_ << "vantorn: " << line << '\n';
}

bool ConsoleHost::StopRequested() {
  return InterruptGuard::Caught() != 0;
}

MsgAnswer ConsoleHost::Ask(const std::string& line) {
  if (assumeYes_) {
    err_ << line << " [y/N] yes\n";
    return MsgAnswer::Yes;
  }
  if (terminal_ == nullptr) {
    err_ << line << " [y/N] no (no terminal to ask; --yes answers yes)\n";
    return MsgAnswer::No;
  }
  err_ << line << " [y/N] " << std::flush;
  // An interrupt that came before the question would leave it waiting for an answer nobody gives.
  std::string reply;
  if (InterruptGuard::Caught() != 0 || !std::getline(*terminal_, reply)) err_ << '\n';
  // The read ends at once on an interrupt (no SA_RESTART); whatever was typed does not count.
  if (InterruptGuard::Caught() != 0) {
    err_ << "vantorn: interrupted: stopped at the question, which is answered No\n";
    return MsgAnswer::No;
  }
  return EqualsIgnoringCase(reply, "y") || EqualsIgnoringCase(reply, "yes") ? MsgAnswer::Yes
                                                                            : MsgAnswer::No;
}
