#include "ui/qt/main_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <functional>
#include <utility>

#include "ui/qt/template_dialog.h"

namespace {

// The start-up cuts this many pixels off the template's height; the controls below the cut are
// the hidden ones.
constexpr int kHeightCut = 100;

void SetTextIfChanged(QWidget* widget, const QString& text) {
  if (auto* button = qobject_cast<QPushButton*>(widget)) {
    if (button->text() != text) button->setText(text);
  } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    if (edit->text() != text) edit->setText(text);
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    if (label->text() != text) label->setText(text);
  }
}

void SyncCombo(QComboBox* combo, const ComboBox& model) {
  QStringList items;
  for (const std::string& item : model.items) items << QString::fromStdString(item);
  const QSignalBlocker block(combo);
  QStringList shown;
  for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
  if (shown != items) {
    combo->clear();
    combo->addItems(items);
  }
  combo->setCurrentIndex(model.GetCurSel());
}

// Gives a control that reaches below bottom the height left above it, and sets its text small
// enough to stay whole inside its frame and the pixel an edit keeps free above and below its line.
void FitAbove(QWidget* widget, int bottom) {
  const int height = bottom - widget->y();
  const int frame = widget->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, widget);
  widget->setFont(FontFittingHeight(widget->font(), height - 2 * (frame + 1)));
  widget->resize(widget->width(), height);
}

}  // namespace

MainWindow::MainWindow(WindowModel& dlg)
    : dlg_(dlg),
      // A job's end reaches the GUI thread as a queued call on the window, which Qt drops should
      // the window be gone.
      runner_(
          dlg,
          [this](std::function<void()> call) {
            QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
          },
          [this] { Sync(); }) {
  items_ = BuildFromTemplate(*this, MainDialogTemplate());
  // A technician may put the window away during a long serial download.
  setWindowFlag(Qt::WindowMinimizeButtonHint);
  templateHeight_ = height();
  setWindowIcon(QIcon(ResourcePixmap(kIconResource)));
  about_ = new QAction(DialogText(kAboutMenuText), this);
  connect(about_, &QAction::triggered, this, [this] { dlg_.Host().ShowAbout(); });
  fileKind_ = new QLabel(this);
  fileKind_->setAlignment(Qt::AlignCenter);
  fileKind_->setFrameShape(QFrame::Box);
  fileKind_->hide();
  service_ = new QAction(this);
  service_->setCheckable(true);
  connect(service_, &QAction::toggled, this, [this](bool show) {
    Input([this, show] {
      dlg_.ShowServiceStrip(show);
      setFixedSize(width(), show ? templateHeight_ : templateHeight_ - kHeightCut);
      Sync();
    });
  });
  Connect();
}

MainWindow::~MainWindow() {
  WaitForJob();
}

void MainWindow::Connect() {
  auto combo = [this](int id, ComboBox& model, bool selchange) {
    connect(static_cast<QComboBox*>(items_.at(id)), &QComboBox::activated, this,
            [this, &model, selchange](int index) {
              Input([this, &model, selchange, index] {
                model.SetCurSel(index);
                if (selchange) dlg_.PortSelectionChanged();
                Sync();
              });
            });
  };
  combo(kIdPort, dlg_.PortList(), true);
  combo(kIdBaud, dlg_.BaudList(), false);
  combo(kIdFlow, dlg_.FlowList(), false);
  // A partly typed address leaves the last whole one in force, as the jobs read a whole one.
  connect(static_cast<QLineEdit*>(items_.at(kIdIpAddress)), &QLineEdit::textEdited, this,
          [this](const QString& text) {
            Input([this, address = text.toStdString()] { dlg_.Address().SetText(address); });
          });
  connect(static_cast<QCheckBox*>(items_.at(kIdSelf)), &QCheckBox::toggled, this,
          [this](bool checked) { Input([this, checked] { dlg_.SelfTest().checked = checked; }); });
  for (int id : {kIdFirmwareCount, kIdFontCount}) {
    connect(static_cast<QLineEdit*>(items_.at(id)), &QLineEdit::textEdited, this,
            [this, id](const QString& text) {
              Input([this, id, count = text.toStdString()] { dlg_.SetItemText(id, count); });
            });
  }
  // FILE OPEN's own dialog is modal and its file is read at once; the reset is immediate. The
  // jobs that talk to the printer run on a thread of their own.
  const std::pair<int, void (WindowModel::*)()> handlers[] = {
      {kIdFileOpen, &WindowModel::OpenFile},
      {kIdResetCounters, &WindowModel::ResetCounters},
  };
  for (const auto& [id, handler] : handlers) {
    connect(static_cast<QPushButton*>(items_.at(id)), &QPushButton::clicked, this,
            [this, handler = handler] { Run(std::bind_front(handler, &dlg_)); });
  }
  const std::pair<int, void (WindowModel::*)()> jobs[] = {
      {kIdPrinterFw, &WindowModel::DownloadFirmware},
      {kIdExtFont, &WindowModel::DownloadFont},
      {kIdWirelessFw, &WindowModel::DownloadWirelessFirmware},
      {kIdPatternPrint, &WindowModel::PrintPattern},
  };
  // Bound rather than wrapped in a second lambda: GCC's vptr check misreads a `this` captured
  // twice over once the job's thread calls it.
  for (const auto& [id, handler] : jobs) {
    connect(static_cast<QPushButton*>(items_.at(id)), &QPushButton::clicked, this,
            [this, handler = handler] { StartJob(std::bind_front(handler, &dlg_)); });
  }
  connect(static_cast<QPushButton*>(items_.at(kIdOk)), &QPushButton::clicked, this, [this] {
    dlg_.UpdateData(true);
    accept();
  });
}

void MainWindow::InitDialog() {
  dlg_.Start();
  service_->setText(DialogText(dlg_.ServiceStripMenuText()));
  Sync();
  // After the captions of the operator's language are in place.
  SetOtherLanguageTips(*this, dlg_.Korean());
  about_->setToolTip(OtherLanguageText(kAboutMenuText, dlg_.Korean()));
  setFixedSize(width(), templateHeight_ - kHeightCut);
  // The cut is in pixels, fixed for base units larger than the font here gives, so with ours it
  // runs through the serial line rather than below it. A control that starts above the cut is
  // one the window may show, and it must show whole.
  for (const auto& [id, widget] : items_) {
    if (widget->y() < height() && widget->geometry().bottom() >= height())
      FitAbove(widget, height());
  }
}

void MainWindow::Sync() {
  for (const auto& [id, widget] : items_) {
    const Control& model = dlg_.Item(id);
    widget->setEnabled(dlg_.EnabledOnScreen(id));
    widget->setVisible(model.visible);
    if (dlg_.HasText(id)) SetTextIfChanged(widget, DialogText(dlg_.ItemText(id)));
  }
  SyncCombo(static_cast<QComboBox*>(items_.at(kIdPort)), dlg_.PortList());
  SyncCombo(static_cast<QComboBox*>(items_.at(kIdBaud)), dlg_.BaudList());
  SyncCombo(static_cast<QComboBox*>(items_.at(kIdFlow)), dlg_.FlowList());
  auto* ip = static_cast<QLineEdit*>(items_.at(kIdIpAddress));
  if (!ip->hasFocus()) SetTextIfChanged(ip, QString::fromStdString(dlg_.Address().GetText()));
  auto* self = static_cast<QCheckBox*>(items_.at(kIdSelf));
  const QSignalBlocker block(self);
  self->setChecked(dlg_.SelfTest().checked);
  // The logo keeps the picture its control shows by its own style: the bitmap centred, unscaled.
  static_cast<QLabel*>(items_.at(kIdLogo))->setPixmap(ResourcePixmap(dlg_.Logo().bitmap));
  SyncFileKind();
}

void MainWindow::SyncFileKind() {
  auto* path = static_cast<QLineEdit*>(items_.at(kIdFilePath));
  const QString kind = DialogText(dlg_.ChosenModuleText());
  if (kind.isEmpty() || path->isHidden()) {
    fileKind_->hide();
    path->setTextMargins(0, 0, 0, 0);
    return;
  }
  // Inside the path line's right end, the path kept clear of it.
  const QRect line = path->geometry();
  const int inset = 2;
  const int height = line.height() - 2 * inset;
  fileKind_->setFont(FontFittingHeight(font(), height - 2));
  fileKind_->setText(kind);
  const int width = fileKind_->sizeHint().width() + 2 * fileKind_->fontMetrics().averageCharWidth();
  fileKind_->setGeometry(line.right() - inset - width, line.y() + inset, width, height);
  fileKind_->show();
  fileKind_->raise();
  path->setTextMargins(0, 0, width + inset, 0);
}

bool MainWindow::Run(std::function<void()> job) {
  return runner_.Run(std::move(job));
}

bool MainWindow::StartJob(std::function<void()> job) {
  return runner_.Start(std::move(job));
}

void MainWindow::WaitForJob() {
  // Events rather than an event loop of its own: a loop entered while the application quits
  // returns at once, and the job's calls into the window would never be delivered.
  while (runner_.Running()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void MainWindow::Input(std::function<void()> apply) {
  runner_.Input(std::move(apply));
}

void MainWindow::reject() {
  // Closing the window under a running job would pull the dialog from under it.
  if (!runner_.Running()) QDialog::reject();
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  menu.setToolTipsVisible(true);
  menu.addAction(about_);
  menu.addAction(service_);
  menu.exec(event->globalPos());
}
