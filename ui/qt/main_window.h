// The main window of dialog 102: Qt widgets at the template's places that mirror the dialog's
// control models. Every decision is the dialog's; this class only shows its models and hands the
// operator's input back to them.
#pragma once

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <map>

#include "ui/dialog.h"

class MainWindow : public QDialog {
 public:
  explicit MainWindow(CVANTORNDlg& dlg);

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

  // Runs a button's handler with the job buttons locked, and shows what it changed.
  void Run(void (CVANTORNDlg::*handler)());

  void reject() override;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void Connect();
  void SyncFileKind();

  CVANTORNDlg& dlg_;
  std::map<int, QWidget*> items_;
  QAction* about_ = nullptr;
  QAction* service_ = nullptr;
  QLabel* fileKind_ = nullptr;
  int templateHeight_ = 0;
};
