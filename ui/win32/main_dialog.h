// The main window of dialog 102 as the system's dialog manager builds it from the table: its
// controls mirror the dialog's control models. Every decision is the dialog's; this class only
// shows its models and hands the operator's input back to them.
#pragma once

#include "util/win32.h"

#include <functional>

#include "ui/job_runner.h"
#include "ui/win32/dialog_layout.h"
#include "ui/win32/win32_window_host.h"
#include "ui/window_model.h"

// The system menu's items: the About box (its id is the one the system menu reserves for it) and
// the strip the start-up cuts off.
inline constexpr UINT kAboutMenuId = 0x0010;
inline constexpr UINT kServiceMenuId = 0x0020;

class MainDialog {
 public:
  // afterStart runs once the window is up and its start-up has run.
  MainDialog(WindowModel& dlg, Win32WindowHost& host, std::function<void()> afterStart = {});
  // Waits for a running job first: the dialog must not be pulled from under it.
  ~MainDialog();
  MainDialog(const MainDialog&) = delete;
  MainDialog& operator=(const MainDialog&) = delete;

  // Runs the window modally to its end. A job that throws ends in a box that says so, and the
  // window stays.
  void RunModal();
  // Creates the window modeless, for a caller with a message loop of its own (the tests).
  HWND Create();

  HWND window() const { return window_; }
  HWND Item(int id) const { return GetDlgItem(window_, id); }
  // The client height of the template at the window's DPI, before the start-up cuts it.
  int TemplateHeight() const { return templateHeight_; }
  // A button's handler through the window's JobRunner (ui/job_runner.h): Run for one that needs
  // no printer, StartJob for one that talks to it, on a thread of its own. False, and nothing run,
  // while a job runs.
  bool Run(std::function<void()> job);
  bool StartJob(std::function<void()> job);
  bool JobRunning() const { return runner_.Running(); }
  // Returns once a running job has ended and the window shows what it changed, delivering the
  // window's messages meanwhile.
  void WaitForJob();

  // Puts the state of every model on screen.
  void Sync();

 private:
  static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
  // The window's start-up around the dialog's own; false when a device registration failed.
  bool InitDialog();
  // Lays the window out for dpi with its top left corner at at: the controls from the table, the
  // cut, and what the table's dialog units leave out.
  void LayOut(UINT dpi, POINT at);
  // The cut is in pixels at 100 % (scaled with the DPI), fixed for base units larger than some
  // systems' fonts give, where it runs through the serial line rather than below it. A control
  // that starts above the cut line is one the window may show, and it must show whole: it ends
  // above it.
  void FitAboveTheCut(int cutLine);
  // The counters and the IP address show their digits in the middle of their boxes, as the
  // system's one-line controls do.
  void CentreCounterDigits();
  void FitIpAddress();
  // The logo's bitmap is drawn for 100 %: at another DPI the picture control gets a copy scaled to
  // it, as the control is.
  void ScaleLogo();
  void DrawLogoStretched();
  void AddSystemMenuItems();
  void ShowServiceStrip(bool show);
  void Command(int id, int code);
  // Hands the operator's input to the dialog's models, through the runner, which holds it while a
  // job runs.
  void Input(std::function<void()> apply);
  // Ends the window with result, unless a job runs.
  void Close(int result);
  void PaintMinimised();

  WindowModel& dlg_;
  Win32WindowHost& host_;
  std::function<void()> afterStart_;
  HWND window_ = nullptr;
  bool modal_ = false;
  bool syncing_ = false;  // the controls' notifications while Sync sets them are not input
  DialogLayout layout_{MainDialogTemplate()};
  int templateHeight_ = 0;
  int heightCut_ = 0;        // the cut in pixels at the window's DPI
  bool stripShown_ = false;  // the window shows the strip below the cut
  HBITMAP logo_ = nullptr;   // the logo scaled for the DPI, once it is not 100 %
  HICON icon_ = nullptr;
  // The window a job's end is posted to: set once the window exists, before any job's thread, and
  // left as it was when the window goes, so that a post to it fails rather than reaching another
  // thread's queue.
  HWND jobEndsTo_ = nullptr;
  JobRunner runner_;
};
