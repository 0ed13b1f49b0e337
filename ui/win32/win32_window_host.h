// The WindowHost of the Windows window: message boxes, the wait cursor, the open-file dialog and
// the progress window over the main dialog, with the system's own calls. A job calls it from a
// thread of its own: each call then runs on the dialog's thread, and returns once it has run there
// with the operator's answer where there is one; the progress of each block is only passed on.
#pragma once

#include "util/win32.h"

#include <chrono>
#include <string>
#include <vector>

#include "engine/window_host.h"
#include "ui/win32/gui_thread.h"

// The filter string of the open-file dialog: "Label|*.a;*.b|...||" with each '|' a NUL, as the
// system's dialog reads it.
std::wstring OpenFileFilter(const std::string& filter);

// The folder FILE OPEN starts in: the one the user last chose a file in, kept under
// HKEY_CURRENT_USER\Software\Vantorn Program while it exists, else the user's Documents.
std::wstring FileOpenStartFolder();
// Keeps the folder of file, the user's last choice, for the next FILE OPEN of any run.
void KeepFileOpenFolder(const std::wstring& file);

class Win32WindowHost : public WindowHost {
 public:
  explicit Win32WindowHost(HINSTANCE instance) : instance_(instance) {}

  // The main dialog, which owns the boxes and serves the calls of other threads; nullptr until it
  // exists.
  void SetOwner(HWND owner);
  HWND owner() const { return gui_.window(); }
  HINSTANCE instance() const { return instance_; }
  // True while the wait cursor is on: the dialog shows it over its own controls.
  bool Waiting() const { return waiting_ > 0; }
  HWND progress() const { return progress_; }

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
  void ProgressBytes(int64_t sent, int64_t total, const std::optional<TransferPace>& pace) override;
  void ProgressBusy(std::chrono::seconds idle) override;
  void ShowStatus(const std::string& text) override;
  void PumpMessages() override;
  void ShowAbout() override;
  int RegisterDeviceNotification(DeviceClass deviceClass) override;

 private:
  HINSTANCE instance_;
  GuiThread gui_;
  int waiting_ = 0;
  HWND progress_ = nullptr;
  bool progressForStatus_ = false;  // the progress window is up only to show a status
};
