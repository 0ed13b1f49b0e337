// The WindowHost of the Qt window: message boxes, the wait cursor, the open-file dialog and the
// progress window as Qt widgets over the main window. A job calls it from a thread of its own:
// every call then runs on the GUI thread, which alone touches widgets, and returns once it has run
// there, with the operator's answer where there is one; the progress of each block is only
// passed on, in order.
#pragma once

#include <QFileDialog>
#include <chrono>
#include <memory>
#include <string>

#include "engine/window_host.h"
#include "ui/qt/device_monitor.h"
#include "ui/qt/dialogs.h"

// Sets up dialog to choose one existing file through filter ("Label|*.a;*.b|Label|*.c||"), its
// first entry selected. The dialog is Qt's own: a platform's dialog may show the patterns after
// the labels or match them by case.
void SetUpOpenFileDialog(QFileDialog& dialog, const std::string& filter);

class QtWindowHost : public WindowHost {
 public:
  explicit QtWindowHost(DeviceMonitor& monitor) : monitor_(monitor) {}
  ~QtWindowHost() override;

  // The window that owns the message boxes and dialogs; nullptr until the main window exists.
  void SetOwner(QWidget* owner) { owner_ = owner; }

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

  // The progress window while it exists, for the tests.
  const PopupDlg* progress() const { return progress_.get(); }

 private:
  DeviceMonitor& monitor_;
  QWidget* owner_ = nullptr;
  std::unique_ptr<PopupDlg> progress_;
  bool progressForStatus_ = false;  // the progress window is up only to show a status
};
