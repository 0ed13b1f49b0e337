/*
 * Stands in for a window by logging calls and answering without waiting for anyone. Both kinds of
 * message box end in Record, which picks the answer and stores the box in calls and in messages;
 * the cursor, progress and status methods append only to calls, with their arguments in the text.
 * Tests fill the answer queues beforehand or from onMessage, and read the logs afterwards.
 */
#include "testing/recording_host.h"

MsgAnswer RecordingHost::Record(bool application, const std::string& caption,
                                const std::string& text, MsgStyle style,
                                const std::string& details) {
  MsgAnswer answer = MsgAnswer::Ok;
  if (style.buttons == MsgButtons::YesNo) {
    answer = MsgAnswer::No;
    // With yesNoAnswers holding a single Yes, the first Yes/No box returns Yes and the next
    // returns No. Boxes with other buttons return Ok and leave the queue alone.
    if (!yesNoAnswers.empty()) {
      answer = yesNoAnswers.front();
      yesNoAnswers.pop_front();
    }
  }
  calls.emplace_back(application ? "AppMessageBox" : "MessageBox");
  messages.push_back({application, caption, text, style, answer, details});
  return answer;
}

MsgAnswer RecordingHost::MessageBox(const std::string& text, const std::string& caption,
                                    MsgStyle style, const std::string& details) {
  // Runs before Record, so the callback finds this box in neither log yet, and an answer it queues
  // can still serve this box. AppMessageBox does not call it.
  if (onMessage) onMessage(text);
  return Record(false, caption, text, style, details);
}

MsgAnswer RecordingHost::AppMessageBox(const std::string& text, MsgStyle style,
                                       const std::string& details) {
  return Record(true, kApplicationTitle, text, style, details);
}

void RecordingHost::BeginWaitCursor() {
  calls.emplace_back("BeginWaitCursor");
}

void RecordingHost::EndWaitCursor() {
  calls.emplace_back("EndWaitCursor");
}

std::optional<FileChoice> RecordingHost::OpenFileDialog(const std::string& filter) {
  calls.emplace_back("OpenFileDialog");
  fileDialogFilters.push_back(filter);
  if (fileDialogAnswers.empty()) return std::nullopt;
  // A queued nullopt is a cancel too, so a script can cancel one dialog and still choose a file in
  // the next.
  std::optional<FileChoice> answer = fileDialogAnswers.front();
  fileDialogAnswers.pop_front();
  return answer;
}

void RecordingHost::ProgressCreate() {
  calls.emplace_back("ProgressCreate");
}

void RecordingHost::ProgressSetRange(int lower, int upper) {
  calls.push_back("ProgressSetRange " + std::to_string(lower) + " " + std::to_string(upper));
}

void RecordingHost::ProgressSetPos(int position) {
  calls.push_back("ProgressSetPos " + std::to_string(position));
}

void RecordingHost::ShowStatus(const std::string& text) {
  calls.push_back("ShowStatus " + text);
}

void RecordingHost::ProgressDestroy() {
  calls.emplace_back("ProgressDestroy");
}

void RecordingHost::ProgressBusy(std::chrono::seconds idle) {
  calls.push_back("ProgressBusy " + std::to_string(idle.count()));
}

void RecordingHost::PumpMessages() {
  calls.emplace_back("PumpMessages");
}

void RecordingHost::ShowAbout() {
  calls.emplace_back("ShowAbout");
}

int RecordingHost::RegisterDeviceNotification(DeviceClass deviceClass) {
  registeredDeviceClasses.push_back(deviceClass);
  // An unset failingDeviceClass equals no class. deviceClassError starts at 0, so a test that
  // wants a failure sets both. The attempt does not appear in calls.
  return deviceClass == failingDeviceClass ? deviceClassError : 0;
}

std::vector<RecordingHost::Shown> RecordingHost::ShownMessages() const {
  std::vector<Shown> shown;
  shown.reserve(messages.size());
  for (const Message& m : messages) shown.push_back({m.caption, m.text, m.style.icon});
  return shown;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RecordingHost.
void PrintTo(const RecordingHost::Shown& shown, std::ostream* os) {
  *os << shown.caption << ": " << shown.text << " (icon " << static_cast<int>(shown.icon) << ")";
}
