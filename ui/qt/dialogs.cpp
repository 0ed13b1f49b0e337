#include "ui/qt/dialogs.h"

#include <QPushButton>

#include "ui/qt/template_dialog.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  const std::map<int, QWidget*> items = BuildFromTemplate(*this, AboutDialogTemplate());
  connect(static_cast<QPushButton*>(items.at(kIdOk)), &QPushButton::clicked, this,
          &QDialog::accept);
  connect(static_cast<QPushButton*>(items.at(kIdCancel)), &QPushButton::clicked, this,
          &QDialog::reject);
}

PopupDlg::PopupDlg() {
  const std::map<int, QWidget*> items = BuildFromTemplate(*this, ProgressDialogTemplate());
  m_progress = static_cast<QProgressBar*>(items.at(kIdProgress));
}
