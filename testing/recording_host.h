// A WindowHost for tests: records every call in order and answers from a script.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/window_host.h"

class RecordingHost : public WindowHost {
 public:
  struct Message {
    bool application = false;  // shown by AppMessageBox
    std::string caption;       // kApplicationTitle for the application's box
    std::string text;
    MsgStyle style;
    MsgAnswer answer = MsgAnswer::Ok;
    std::string details;
  };

  // What the operator saw of a message: what tests compare with the system's wording.
  struct Shown {
    std::string caption;
    std::string text;
    MsgIcon icon = MsgIcon::None;
    bool operator==(const Shown&) const = default;
  };
  std::vector<Shown> ShownMessages() const;

  // Every call, in order: "MessageBox", "AppMessageBox", "BeginWaitCursor", "EndWaitCursor",
  // "OpenFileDialog", "ProgressCreate", "ProgressSetRange 0 4", "ProgressSetPos 3",
  // "ProgressDestroy", "ProgressBusy 5", "ShowStatus asking the printer on COM1…", "ShowStatus "
  // (the wait over), "PumpMessages", "ShowAbout".
  std::vector<std::string> calls;
  // Called with a captioned box's text as it is shown, so that a test can look at the world, or
  // act, at that moment, as the operator could.
  std::function<void(const std::string& text)> onMessage;
  std::vector<Message> messages;
  std::vector<std::string> fileDialogFilters;

  // Answers to Yes/No boxes, taken from the front; No once they run out, the answer that ends a
  // job without touching the printer.
  std::deque<MsgAnswer> yesNoAnswers;
  // Answers to the open-file dialog, taken from the front; cancel once they run out.
  std::deque<std::optional<FileChoice>> fileDialogAnswers;

  MsgAnswer MessageBox(const std::string& text, const std::string& caption, MsgStyle style,
                       const std::string& details) override;
  MsgAnswer AppMessageBox(const std::string& text, MsgStyle style,
                          const std::string& details) override;
  void BeginWaitCursor() override;
  void EndWaitCursor() override;
  std::optional<FileChoice> OpenFileDialog(const std::string& filter) override;
  void ProgressCreate() override;
  void ProgressSetRange(int lower, int upper) override;
  void ProgressSetPos(int position) override;
  void ProgressDestroy() override;
  void ProgressBusy(std::chrono::seconds idle) override;
  void ShowStatus(const std::string& text) override;
  void PumpMessages() override;
  void ShowAbout() override;
  // Succeeds except for failingDeviceClass, which fails with deviceClassError.
  int RegisterDeviceNotification(DeviceClass deviceClass) override;

  std::vector<DeviceClass> registeredDeviceClasses;  // every attempt, in order
  std::optional<DeviceClass> failingDeviceClass;
  int deviceClassError = 0;

 private:
  MsgAnswer Record(bool application, const std::string& caption, const std::string& text,
                   MsgStyle style, const std::string& details);
};

// Lets GoogleTest print a Shown in a failure message.
void PrintTo(const RecordingHost::Shown& shown, std::ostream* os);
