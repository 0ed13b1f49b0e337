#include "ui/qt/dialogs.h"

#include <QFile>
#include <QPushButton>

#include "engine/language.h"
#include "engine/window_host.h"
#include "ui/qt/template_dialog.h"

namespace {

// The template holds only the buttons; the name and the notes take the space above them, at the
// same margins, in the box's own dialog units.
constexpr DluRect kNameRect{7, 7, 295, 10};
constexpr DluRect kNoticeRect{7, 20, 295, 128};

QString NoticeText() {
  QFile notice(":/NOTICE");
  return notice.open(QIODevice::ReadOnly) ? QString::fromUtf8(notice.readAll()) : QString();
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  const std::map<int, QWidget*> items = BuildFromTemplate(*this, AboutDialogTemplate());
  const DialogBaseUnits base = BaseUnits(font());
  m_name = new QLabel(kApplicationTitle, this);
  m_name->setGeometry(ToPixels(kNameRect, base));
  m_notice = new QPlainTextEdit(NoticeText(), this);
  m_notice->setGeometry(ToPixels(kNoticeRect, base));
  m_notice->setReadOnly(true);
  SetOtherLanguageTips(*this, KoreanFromEnvironment() != 0);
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
