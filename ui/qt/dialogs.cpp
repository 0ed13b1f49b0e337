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
  // The template leaves a thin strip under the bar, so the label's text is set small to fit it
  // whole rather than grow the window.
  const int top = m_progress->geometry().bottom() + 1;
  m_timeLeft = new QLabel(this);
  m_timeLeft->setGeometry(m_progress->x(), top, m_progress->width(), height() - top);
  m_timeLeft->setFont(FontFittingHeight(font(), m_timeLeft->height()));
  m_timeLeft->setAlignment(Qt::AlignCenter);
}
