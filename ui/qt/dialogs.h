// The two small dialogs: the About box (template 136) and the progress window (template 132).
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>

// The template's box with its two buttons; above them the program's name and version and the
// acknowledgements of NOTICE, which scroll within the box.
class CAboutDlg : public QDialog {
 public:
  explicit CAboutDlg(QWidget* parent);

  QLabel* m_name = nullptr;
  QPlainTextEdit* m_notice = nullptr;
};

// Shown modeless while a payload is sent; a top-level window of its own, like the template's.
class PopupDlg : public QDialog {
 public:
  PopupDlg();

  QProgressBar* m_progress = nullptr;  // control 1020
  QLabel* m_timeLeft = nullptr;        // the share sent and the time left, under the bar
};
