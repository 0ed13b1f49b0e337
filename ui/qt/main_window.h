// The main window of dialog 102: Qt widgets at the template's places that mirror the dialog's
// control models. Every decision is the dialog's; this class only shows its models and hands the
// operator's input back to them.
#pragma once

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <functional>
#include <map>

#include "ui/job_runner.h"
#include "ui/window_model.h"

class MainWindow : public QDialog {
 public:
  explicit MainWindow(WindowModel& dlg);
  // Waits for a running job first: the dialog must not be pulled from under it.
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // The dialog's start-up, then the window made 100 pixels lower than the template.
  void InitDialog();

  // Puts the state of every model on screen.
  void Sync();

  QWidget* Item(int id) const { return items_.at(id); }
  QAction* AboutAction() const { return about_; }
  // The checkable menu entry that shows the strip the start-up cuts off, and lets the window grow
  // back to the template's height for it.
  QAction* ServiceAction() const { return service_; }
  // The kind of the chosen file, shown at the right end of the path line for a wireless module's
  // firmware and hidden otherwise.
  QLabel* FileKind() const { return fileKind_; }
  // The client height of the template before the start-up cuts it.
  int TemplateHeight() const { return templateHeight_; }

  // A button's handler through the window's JobRunner (ui/job_runner.h): Run for one that needs
  // no printer, StartJob for one that talks to it (up to seconds of waiting for one that does not
  // answer) on a thread of its own. False, and nothing run, while a job runs.
  bool Run(std::function<void()> job);
  bool StartJob(std::function<void()> job);
  // Returns once the job StartJob started, if any, has ended and the window shows what it
  // changed; the window's events are delivered meanwhile.
  void WaitForJob();

  void reject() override;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void Connect();
  void SyncFileKind();
  // Hands the operator's input to the dialog's models, through the runner, which holds it while a
  // job runs.
  void Input(std::function<void()> apply);

  WindowModel& dlg_;
  std::map<int, QWidget*> items_;
  QAction* about_ = nullptr;
  QAction* service_ = nullptr;
  QLabel* fileKind_ = nullptr;
  int templateHeight_ = 0;
  JobRunner runner_;
};
