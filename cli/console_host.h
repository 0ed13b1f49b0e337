// The WindowHost of the `vantorn` command: message boxes become lines on standard error, questions
// are asked on the terminal, and what a window would draw is left out.
#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "link/port_link.h"
#include "ui/window_host.h"

class ConsoleHost : public WindowHost {
 public:
  struct Shown {
    std::string caption;
    std::string text;  // as the dialog gave it, line breaks included
    MsgStyle style;
    MsgAnswer answer = MsgAnswer::Ok;
  };

  // err receives the messages. terminal: where the operator answers a question, nullptr when
  // there is no terminal; assumeYes answers every question Yes without asking.
  ConsoleHost(std::ostream& err, std::istream* terminal, bool assumeYes);

  // The port name that explanations of a failed port open start with ("COM1").
  void SetPortName(std::string portName) { portName_ = std::move(portName); }

  const std::vector<Shown>& shown() const { return shown_; }

  MsgAnswer MessageBox(const std::string& text, const std::string& caption,
                       MsgStyle style) override;
  MsgAnswer AppMessageBox(const std::string& text, MsgStyle style) override;
  void BeginWaitCursor() override {}
  void EndWaitCursor() override {}
  // Nothing to choose from without a window: the command line names its files.
  std::optional<std::string> OpenFileDialog(const std::string&) override { return std::nullopt; }
  void ProgressCreate() override {}
  void ProgressSetRange(int, int) override {}
  void ProgressSetPos(int) override {}
  void ProgressDestroy() override {}
  void PumpMessages() override {}
  void ShowAbout() override {}

 private:
  MsgAnswer Ask(const std::string& line);
  void ExplainPortOpenFailure();

  std::ostream& err_;
  std::istream* terminal_;
  bool assumeYes_;
  std::string portName_;
  std::vector<Shown> shown_;
  std::optional<PortOpenFailure> explained_;
};

// "none", "exclamation", "stop", "information" or "question".
const char* IconName(MsgIcon icon);
// "ok", "yes" or "no".
const char* AnswerName(MsgAnswer answer);
