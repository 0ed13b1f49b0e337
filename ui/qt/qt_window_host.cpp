#include "ui/qt/qt_window_host.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QStringList>
#include <QThread>
#include <QTreeView>
#include <utility>

#include "engine/progress_text.h"
#include "ui/qt/template_dialog.h"

namespace {

// The entries of the filter as QFileDialog reads them, "Label (*.a *.b)". The label may itself end
// in parentheses, so the dialog must hide the details to show the label alone. "*.*" means every
// file there, one without a dot included, as on the system the filter was written for.
QStringList NameFilters(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split('|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) break;
    QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
    for (QString& pattern : patterns) {
      if (pattern == "*.*") pattern = "*";
    }
    filters << parts[i] + " (" + patterns.join(' ') + ")";
  }
  return filters;
}

// The entry of the filter the operator chose the file under. With the patterns hidden the dialog
// names the entry by its label alone, which the entry begins with.
int ChosenEntry(const QFileDialog& dialog) {
  const QString chosen = dialog.selectedNameFilter();
  const QStringList filters = dialog.nameFilters();
  for (qsizetype i = 0; i < filters.size(); ++i) {
    if (filters[i] == chosen || filters[i].startsWith(chosen + " (")) return static_cast<int>(i);
  }
  return 0;
}

bool OnGuiThread() {
  return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Runs call on the GUI thread. From another thread it returns once call has run there, or, told
// Qt::QueuedConnection, at once: the progress of each block need not hold the transfer up while
// the window paints, and the calls still run in the order they were made. A call from the GUI
// thread itself runs at once: a blocking call into the caller's own thread would wait for itself.
template <typename Call>
void InGuiThread(Call&& call, Qt::ConnectionType fromOtherThread = Qt::BlockingQueuedConnection) {
  if (OnGuiThread()) {
    call();
  } else {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::forward<Call>(call),
                              fromOtherThread);
  }
}

}  // namespace

void SetUpOpenFileDialog(QFileDialog& dialog, const std::string& filter) {
  dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
  dialog.setFileMode(QFileDialog::ExistingFile);
  // Names are matched as the system that named the files matches them: "FW.BIN" is a *.Bin.
  dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
  dialog.setNameFilters(NameFilters(filter));
  // Size, Type and Date Modified keep their texts whole in every locale's formats, the names take
  // what is left, and the dialog starts wide enough for both.
  if (auto* view = dialog.findChild<QTreeView*>("treeView")) {
    QHeaderView* header = view->header();
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
      header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
  dialog.resize(
      dialog.sizeHint().expandedTo({QFontMetrics(dialog.font()).averageCharWidth() * 120, 0}));
}

QtWindowHost::~QtWindowHost() = default;

MsgAnswer QtWindowHost::MessageBox(const std::string& text, const std::string& caption,
                                   MsgStyle style, const std::string& details) {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (style.icon) {
    case MsgIcon::None:
      break;
    case MsgIcon::Exclamation:
      icon = QMessageBox::Warning;
      break;
    case MsgIcon::Stop:
      icon = QMessageBox::Critical;
      break;
    case MsgIcon::Information:
      icon = QMessageBox::Information;
      break;
    case MsgIcon::Question:
      icon = QMessageBox::Question;
      break;
  }
  const bool yesNo = style.buttons == MsgButtons::YesNo;
  int answer = QMessageBox::Ok;
  InGuiThread([&] {
    QMessageBox box(icon, DialogText(caption), DialogText(text),
                    yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, owner_);
    if (!details.empty()) box.setDetailedText(QString::fromStdString(details));
    answer = box.exec();
  });
  if (!yesNo) return MsgAnswer::Ok;
  return answer == QMessageBox::Yes ? MsgAnswer::Yes : MsgAnswer::No;
}

MsgAnswer QtWindowHost::AppMessageBox(const std::string& text, MsgStyle style,
                                      const std::string& details) {
  return MessageBox(text, kApplicationTitle, style, details);
}

void QtWindowHost::BeginWaitCursor() {
  InGuiThread([] { QApplication::setOverrideCursor(Qt::WaitCursor); });
}

void QtWindowHost::EndWaitCursor() {
  InGuiThread([] { QApplication::restoreOverrideCursor(); });
}

std::optional<FileChoice> QtWindowHost::OpenFileDialog(const std::string& filter) {
  std::optional<FileChoice> choice;
  InGuiThread([&] {
    QFileDialog dialog(owner_);
    SetUpOpenFileDialog(dialog, filter);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    choice.emplace(dialog.selectedFiles().front().toStdString(), ChosenEntry(dialog));
  });
  return choice;
}

void QtWindowHost::ProgressCreate() {
  InGuiThread([this] {
    progress_ = std::make_unique<PopupDlg>();
    progress_->show();
    progressForStatus_ = false;
  });
}

void QtWindowHost::ProgressSetRange(int lower, int upper) {
  InGuiThread(
      [this, lower, upper] {
        if (progress_) progress_->m_progress->setRange(lower, upper);
      },
      Qt::QueuedConnection);
}

void QtWindowHost::ProgressSetPos(int position) {
  InGuiThread(
      [this, position] {
        if (progress_) progress_->m_progress->setValue(position);
      },
      Qt::QueuedConnection);
}

void QtWindowHost::ProgressBytes(int64_t sent, int64_t total,
                                 const std::optional<TransferPace>& pace) {
  InGuiThread(
      [this, sent, total, pace] {
        if (!progress_) return;
        progress_->m_timeLeft->setText(
            QString::fromStdString(ProgressPercentAndTimeLeft(sent, total, pace)));
      },
      Qt::QueuedConnection);
}

void QtWindowHost::ProgressBusy(std::chrono::seconds idle) {
  InGuiThread(
      [this, idle] {
        if (progress_) progress_->m_timeLeft->setText(QString::fromStdString(BusyText(idle)));
      },
      Qt::QueuedConnection);
}

void QtWindowHost::ShowStatus(const std::string& text) {
  InGuiThread([this, text] {
    if (text.empty()) {
      if (std::exchange(progressForStatus_, false)) {
        progress_.reset();
      } else if (progress_) {
        progress_->m_timeLeft->clear();
      }
      return;
    }
    if (!progress_) {
      progress_ = std::make_unique<PopupDlg>();
      progress_->show();
      progressForStatus_ = true;
    }
    progress_->m_timeLeft->setText(QString::fromStdString(text));
  });
}

void QtWindowHost::ProgressDestroy() {
  InGuiThread([this] {
    progress_.reset();
    progressForStatus_ = false;
  });
}

void QtWindowHost::PumpMessages() {
  // A job on a thread of its own leaves the GUI thread's event loop running: nothing waits there.
  if (OnGuiThread()) QApplication::processEvents();
}

void QtWindowHost::ShowAbout() {
  InGuiThread([this] {
    CAboutDlg about(owner_);
    about.exec();
  });
}

int QtWindowHost::RegisterDeviceNotification(DeviceClass deviceClass) {
  int error = 0;
  InGuiThread([&] { error = monitor_.Watch(deviceClass); });
  return error;
}
