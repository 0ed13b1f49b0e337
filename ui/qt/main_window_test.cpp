// The Qt window over the real dialog, drawn offscreen. Modal boxes are answered by a watcher that
// records what each showed. Addresses: 127.0.0.26, 127.0.0.70, 127.0.0.71 and 127.0.0.199
// (testing/loopback.h).
#include "ui/qt/main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRawFont>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/firmware_file.h"
#include "engine/model_tag_scan.h"
#include "engine/progress_text.h"
#include "fonts/catalogue.h"
#include "sim/firmware_image.h"
#include "sim/printer_sim.h"
#include "spooler/queue_journal.h"
#include "testing/fake_usb.h"
#include "testing/private_cupsd.h"
#include "testing/scoped_env.h"
#include "testing/started_printer.h"
#include "testing/temp_dir.h"
#include "ui/qt/dialogs.h"
#include "ui/qt/qt_window_host.h"
#include "ui/qt/template_dialog.h"
#include "util/device_variables.h"

namespace {

using testing_support::ScopedEnv;

class FakeMonitor : public DeviceMonitor {
 public:
  std::optional<DeviceClass> failing;
  int Watch(DeviceClass deviceClass) override { return deviceClass == failing ? EACCES : 0; }
};

struct Shown {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  QString details;
};

// Closes every modal window as soon as it is up and keeps what it showed. Each answer is given
// once, so a window that does not take it is closed on the next look rather than answered again.
class ModalWatcher {
 public:
  ModalWatcher() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start(5);
  }
  std::vector<Shown> shown;
  QString fileToOpen;             // the next open-file dialog chooses this file
  QString fileType;               // ... under the type whose label starts so; empty: the first type
  int yesAnswers = 0;             // this many Yes/No boxes are answered Yes
  std::function<void()> onShown;  // looks at the window behind each modal one as it comes up

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return;
    Shown s{modal->windowTitle(), {}, QMessageBox::NoIcon, {}, {}};
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      s.text = box->text();
      s.icon = box->icon();
      s.details = box->detailedText();
    }
    for (auto* button : modal->findChildren<QPushButton*>()) s.buttons << button->text();
    shown.push_back(s);
    if (onShown) onShown();
    if (auto* files = qobject_cast<QFileDialog*>(modal); files && !fileToOpen.isEmpty()) {
      for (const QString& type : files->nameFilters()) {
        if (!fileType.isEmpty() && type.startsWith(fileType)) files->selectNameFilter(type);
      }
      files->selectFile(std::exchange(fileToOpen, {}));
      static_cast<QDialog*>(files)->accept();  // as the Open button does
      return;
    }
    if (auto* box = qobject_cast<QMessageBox*>(modal); box && yesAnswers > 0) {
      if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
        --yesAnswers;
        yes->click();
        return;
      }
    }
    modal->close();
  }
  QTimer timer_;
};

class MainWindowTest : public ::testing::Test {
 protected:
  void Start() {
    host_.SetOwner(&window_);
    window_.InitDialog();
  }
  template <typename T>
  T* Item(int id) {
    return static_cast<T*>(window_.Item(id));
  }
  void SelectPort(int index) {
    auto* port = Item<QComboBox>(kIdPort);
    port->setCurrentIndex(index);
    emit port->activated(index);
  }

  ScopedEnv lcAll_{"LC_ALL", "en_US.UTF-8"};
  FakeMonitor monitor_;
  QtWindowHost host_{monitor_};
  WindowModel dlg_{host_};
  MainWindow window_{dlg_};
};

TEST_F(MainWindowTest, StartsOnUsbWithTheStripCutOff) {
  Start();
  EXPECT_EQ(window_.windowTitle(), "Vantorn Program 3.02");
  EXPECT_EQ(Item<QComboBox>(kIdPort)->currentText(), "USB");
  EXPECT_EQ(Item<QComboBox>(kIdBaud)->currentText(), "115200");
  EXPECT_FALSE(Item<QWidget>(kIdBaud)->isEnabled());
  EXPECT_FALSE(Item<QWidget>(kIdIpAddress)->isEnabled());
  EXPECT_EQ(Item<QLineEdit>(kIdIpAddress)->text(), "0.0.0.0");
  EXPECT_FALSE(Item<QWidget>(kIdPrinterFw)->isEnabled());
  EXPECT_EQ(Item<QLineEdit>(kIdFilePath)->text(), "File Path");
  for (int id :
       {kIdFirmwareCountLabel, kIdFirmwareCount, kIdFontCountLabel, kIdFontCount, kIdResetCounters,
        kIdSelf, kIdPatternPrint, kIdFlow, kIdFlowLabel, kIdSerialInfo}) {
    EXPECT_TRUE(window_.Item(id)->isHidden()) << id;
  }
  EXPECT_TRUE(Item<QCheckBox>(kIdSelf)->isChecked());

  const DialogBaseUnits base = BaseUnits(window_.font());
  EXPECT_EQ(window_.TemplateHeight(), DluToPixelsY(197, base));
  EXPECT_EQ(window_.height(), window_.TemplateHeight() - 100);
  EXPECT_EQ(window_.width(), DluToPixelsX(209, base));
  // Every control that stays visible lies above the cut.
  for (const DlgItemTemplate& item : MainDialogTemplate().items) {
    if (item.id == kIdStatic || window_.Item(item.id)->isHidden()) continue;
    EXPECT_LE(window_.Item(item.id)->geometry().bottom(), window_.height()) << item.id;
  }
  EXPECT_EQ(Item<QLabel>(kIdLogo)->pixmap().size(), QSize(204, 89));
}

TEST_F(MainWindowTest, PortSelectionFollowsTheTable) {
  struct Case {
    int index;
    bool baud;
    bool serialInfo;
    bool ip;
  };
  const Case cases[] = {{2, true, true, false},     // COM3
                        {9, false, false, false},   // LPT1
                        {12, false, false, false},  // USB
                        {13, false, false, true}};  // TCP/IP
  Start();
  for (const Case& c : cases) {
    SelectPort(c.index);
    EXPECT_EQ(Item<QWidget>(kIdBaud)->isEnabled(), c.baud) << c.index;
    EXPECT_EQ(Item<QWidget>(kIdSerialInfo)->isHidden(), !c.serialInfo) << c.index;
    EXPECT_EQ(Item<QWidget>(kIdIpAddress)->isEnabled(), c.ip) << c.index;
    EXPECT_TRUE(Item<QWidget>(kIdFlow)->isHidden()) << c.index;
    EXPECT_EQ(dlg_.PortList().GetCurSel(), c.index);
  }
}

// The start-up's cut is in pixels and runs through the serial line's template rectangle here; the
// line must still show whole and readable, with the text the dialog gives it.
TEST_F(MainWindowTest, ComPortShowsEveryControlWholeInsideTheWindow) {
  Start();
  SelectPort(0);
  ASSERT_FALSE(window_.Item(kIdSerialInfo)->isHidden());
  EXPECT_EQ(window_.size(),
            QSize(DluToPixelsX(209, BaseUnits(window_.font())), window_.TemplateHeight() - 100));
  for (QWidget* control : window_.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (control->isHidden()) continue;
    EXPECT_TRUE(window_.rect().contains(control->geometry()))
        << control->metaObject()->className() << " at " << control->y() << "+" << control->height()
        << " in " << window_.height();
  }
  auto* serial = Item<QLineEdit>(kIdSerialInfo);
  const auto expectWhole = [serial] {
    EXPECT_LT(serial->fontMetrics().height(), serial->height());
    EXPECT_LT(serial->fontMetrics().horizontalAdvance(serial->text()), serial->width())
        << serial->text().toStdString();
  };
  expectWhole();
  // The handler's text reaches the line only at the next data exchange; it must fit too.
  dlg_.UpdateData(false);
  window_.Sync();
  EXPECT_EQ(serial->text().toStdString(), dlg_.ItemText(kIdSerialInfo));
  expectWhole();
  EXPECT_GE(QFontInfo(serial->font()).pixelSize(), 11);  // still a readable size
}

TEST_F(MainWindowTest, OperatorInputReachesTheModels) {
  Start();
  SelectPort(13);
  auto* ip = Item<QLineEdit>(kIdIpAddress);
  ip->setText("127.0.0.9");
  emit ip->textEdited(ip->text());
  EXPECT_EQ(dlg_.Address().GetText(), "127.0.0.9");
  emit ip->textEdited("127.0.");  // half typed: the whole address stays
  EXPECT_EQ(dlg_.Address().GetText(), "127.0.0.9");
  Item<QCheckBox>(kIdSelf)->setChecked(false);
  EXPECT_FALSE(dlg_.SelfTest().checked);
}

// The address control types as the system's does: typing over a selection that reaches past one
// field starts a new address, and "." selects the next field, whose digits are then typed over.
TEST_F(MainWindowTest, AddressTypedOverASelectionReplacesItAndDotGoesToTheNextField) {
  // Every address typed or shown is a loopback one: the control's text is an address a job
  // could be started on.
  struct Case {
    QString before;
    int selectionStart;
    int selectionLength;  // 0: the caret at selectionStart
    QString typed;
    std::string shown;
  };
  const Case cases[] = {
      {"0.0.0.0", 0, 7, "127.0.0.120", "127.0.0.120"},  // the whole address selected
      {"0.0.0.0", 2, 3, "127.1.2.3", "127.1.2.3"},      // "0.0" of "0.0.0.0"
      {"7.0.0.0", 0, 0, "12.0.0.4", "127.0.0.4"},       // the caret before the first field's "7"
      {"127.0.0.0", 6, 1, "5.6", "127.0.5.6"},          // one field selected: only it is typed over
      {"0.0.0.0", 0, 7, "127..0...0.5", "127.0.0.5"},   // "." in an empty field stays there
  };
  Start();
  SelectPort(Item<QComboBox>(kIdPort)->findText("TCP/IP"));
  auto* ip = Item<QLineEdit>(kIdIpAddress);
  for (const Case& c : cases) {
    ip->setText(c.before);
    if (c.selectionLength > 0) {
      ip->setSelection(c.selectionStart, c.selectionLength);
    } else {
      ip->setCursorPosition(c.selectionStart);
    }
    for (const QChar key : c.typed) {
      QKeyEvent press(QEvent::KeyPress, key == '.' ? Qt::Key_Period : Qt::Key_0 + key.digitValue(),
                      Qt::NoModifier, key);
      QApplication::sendEvent(ip, &press);
    }
    EXPECT_EQ(ip->text().toStdString(), c.shown) << c.typed.toStdString();
    EXPECT_EQ(dlg_.Address().GetText(), c.shown) << c.typed.toStdString();
  }
}

TEST_F(MainWindowTest, KoreanSystemShowsKoreanCaptions) {
  ScopedEnv korean{"LC_ALL", "ko_KR.UTF-8"};
  Start();
  EXPECT_EQ(Item<QPushButton>(kIdPrinterFw)->text(), "프린터 펌웨어\n다운로드");
  EXPECT_EQ(Item<QPushButton>(kIdWirelessFw)->text(), "블루투스/WiFi\n펌웨어 다운로드");
  EXPECT_EQ(Item<QPushButton>(kIdExtFont)->text(), "폰트 다운로드");
  EXPECT_EQ(Item<QPushButton>(kIdFileOpen)->text(), "파일 열기");
  EXPECT_EQ(Item<QPushButton>(kIdOk)->text(), "종료");
}

// A caption the system fixes in the other language than the operator's gets a tooltip in the
// operator's, on the window, its menu and the About box; the captions stay as they are.
TEST_F(MainWindowTest, CaptionsInTheOtherLanguageHaveTooltipsInTheOperatorsLanguage) {
  const auto hasHangul = [](const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.script() == QChar::Script_Hangul; });
  };
  const auto hasLatin = [](const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
  };
  // Every control showing a caption in the other language has a tooltip, and no other has one.
  const auto expectTips = [&](QWidget& dialog, bool korean) {
    for (QWidget* widget : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      QString caption;
      if (auto* label = qobject_cast<QLabel*>(widget)) caption = label->text();
      if (auto* box = qobject_cast<QGroupBox*>(widget)) caption = box->title();
      if (auto* button = qobject_cast<QAbstractButton*>(widget)) caption = button->text();
      if (caption == kApplicationTitle) continue;  // a name, the same in both languages
      const bool other = korean ? hasLatin(caption) && !hasHangul(caption) : hasHangul(caption);
      EXPECT_EQ(widget->toolTip().isEmpty(), !other) << caption.toStdString();
      if (other) {
        EXPECT_EQ(hasHangul(widget->toolTip()), korean) << caption.toStdString();
      }
    }
  };
  {
    Start();
    expectTips(window_, false);
    EXPECT_EQ(Item<QLabel>(kIdFirmwareCountLabel)->text(), "펌웨어 다운로드");
    EXPECT_EQ(Item<QLabel>(kIdFirmwareCountLabel)->toolTip(), "Firmware downloads");
    EXPECT_EQ(window_.AboutAction()->toolTip(), "About VANTORN");
    CAboutDlg about(nullptr);
    expectTips(about, false);
  }
  ScopedEnv korean{"LC_ALL", "ko_KR.UTF-8"};
  WindowModel dlg(host_);
  MainWindow window(dlg);
  window.InitDialog();
  expectTips(window, true);
  EXPECT_EQ(static_cast<QLabel*>(window.Item(kIdIpLabel))->text(), "IP.");
  EXPECT_EQ(window.Item(kIdIpLabel)->toolTip(), "IP 주소");
  EXPECT_NE(window.AboutAction()->toolTip(), "About VANTORN");
  CAboutDlg about(nullptr);
  expectTips(about, true);
}

// Latin text comes from one Latin face in every locale and only Korean from a Korean face: a face
// chosen for Korean text drew "." like ",". And no face leaves a gap after "/", which in a path
// reads as a space.
TEST_F(MainWindowTest, DialogsDrawLatinInALatinFaceAndKoreanInAKoreanOne) {
  ScopedEnv korean{"LC_ALL", "ko_KR.UTF-8"};
  Start();
  const CAboutDlg about(nullptr);
  const PopupDlg progress;
  // The message boxes and the file dialog take the application's font.
  for (const QFont& font : {window_.font(), window_.Item(kIdFilePath)->font(), about.font(),
                            progress.font(), QApplication::font()}) {
    EXPECT_EQ(QRawFont::fromFont(font, QFontDatabase::Latin).familyName(), "Tahoma")
        << font.toString().toStdString();
    EXPECT_EQ(QRawFont::fromFont(font, QFontDatabase::Korean).familyName(), "NanumGothic")
        << font.toString().toStdString();
    EXPECT_LE(QFontMetrics(font).rightBearing('/'), 1) << font.toString().toStdString();
  }
}

TEST_F(MainWindowTest, MenuItemOpensTheAboutBox) {
  Start();
  EXPECT_EQ(window_.AboutAction()->text(), "VANTORN 정보(&A)...");
  ModalWatcher watcher;
  window_.AboutAction()->trigger();
  ASSERT_EQ(watcher.shown.size(), 1u);
  EXPECT_EQ(watcher.shown[0].title, "Dialog");
  EXPECT_EQ(watcher.shown[0].buttons, (QStringList{"확인", "취소"}));
}

// The box keeps the template's caption, size and buttons; the name, version and acknowledgements
// sit above the buttons: the Linux programs' notice, which credits what they use and nothing only
// the Windows programs carry.
TEST(AboutBoxTest, KeepsTheTemplateAndShowsTheVersionAndTheNotice) {
  const CAboutDlg about(nullptr);
  EXPECT_EQ(about.windowTitle(), "Dialog");
  const DialogBaseUnits base = BaseUnits(about.font());
  EXPECT_EQ(about.size(), QSize(DluToPixelsX(309, base), DluToPixelsY(176, base)));
  const QList<QPushButton*> buttons = about.findChildren<QPushButton*>();
  ASSERT_EQ(buttons.size(), 2);
  for (QPushButton* button : buttons) {
    EXPECT_EQ(button->geometry().top(), DluToPixelsY(155, base));
    EXPECT_GT(button->geometry().top(), about.m_notice->geometry().bottom());
  }

  EXPECT_EQ(about.m_name->text(), "Vantorn Program " VANTORN_VERSION);
  std::ifstream file(VANTORN_NOTICE_PATH);
  const std::string notice{std::istreambuf_iterator<char>(file), {}};
  for (const char* credited : {"Qt 6", "libcups", "libudev", "zlib", "FONT_KANJI", "SIL OPEN FONT"})
    EXPECT_NE(notice.find(credited), std::string::npos) << credited;
  for (const char* absent : {"mingw-w64", "libstdc++", "On Windows", "On both"})
    EXPECT_EQ(notice.find(absent), std::string::npos) << absent;
  EXPECT_EQ(about.m_notice->toPlainText().toStdString(), notice);
  EXPECT_TRUE(about.m_notice->isReadOnly());
  EXPECT_TRUE(about.rect().contains(about.m_name->geometry()));
  EXPECT_TRUE(about.rect().contains(about.m_notice->geometry()));
}

TEST_F(MainWindowTest, FailedNotificationRegistrationShowsOneMessageAndTheWindowWorks) {
  monitor_.failing = DeviceClass::Hid;
  ModalWatcher watcher;
  Start();
  ASSERT_EQ(watcher.shown.size(), 1u);
  EXPECT_EQ(watcher.shown[0].title, "Vantorn Program 3.02");
  EXPECT_EQ(watcher.shown[0].text, "Can't register device notification: Permission denied");
  EXPECT_EQ(watcher.shown[0].icon, QMessageBox::Warning);
  EXPECT_EQ(watcher.shown[0].buttons, QStringList{"OK"});
  SelectPort(13);
  EXPECT_TRUE(Item<QWidget>(kIdIpAddress)->isEnabled());
}

// The window's start-up gives back the print queues a run that died left away from their port,
// and a box names them.
TEST_F(MainWindowTest, StartUpGivesBackTheQueuesADeadRunLeftAwayAndSaysSo) {
  testing_support::PrivateCupsd cupsd;
  ASSERT_TRUE(cupsd.started()) << cupsd.Log();
  const std::vector<MovedQueue> away{{"receipts", "serial:/dev/ttyS2", false, false}};
  ASSERT_TRUE(cupsd.AddQueue("receipts", "serial:/dev/ttyS2")) << cupsd.Log();
  ASSERT_TRUE(MoveQueuesAway(away, [](const std::string&) {}));
  testing_support::TempDir state;
  ScopedEnv stateDir("VANTORN_STATE_DIR", state.path().c_str());
  std::ofstream(state / "queues-COM3-4242-1.journal")
      << EncodeJournal({{"vantorn", 4242, 17}, "COM3:", away});

  ModalWatcher watcher;
  Start();
  dlg_.RecoverStrandedQueues();
  ASSERT_EQ(watcher.shown.size(), 1u);
  EXPECT_EQ(watcher.shown[0].title, "Print queues");
  EXPECT_EQ(watcher.shown[0].text,
            "print queues: vantorn process 4242 ended with the queues of COM3 away; given back: "
            "receipts");
  EXPECT_EQ(watcher.shown[0].icon, QMessageBox::Warning);
  EXPECT_EQ(cupsd.Queue("receipts")->deviceUri, "serial:/dev/ttyS2");
  EXPECT_EQ(cupsd.Queue("receipts")->state, 3);
  EXPECT_FALSE(std::filesystem::exists(state / "queues-COM3-4242-1.journal"));
}

TEST_F(MainWindowTest, ButtonsRunTheirHandlersAndExitCloses) {
  Start();
  dlg_.SetItemText(kIdFontCount, "3");
  dlg_.SetJobRunning(true);
  window_.Sync();
  EXPECT_FALSE(Item<QWidget>(kIdExtFont)->isEnabled());
  EXPECT_FALSE(Item<QWidget>(kIdOk)->isEnabled());
  dlg_.SetJobRunning(false);
  window_.Sync();
  Item<QPushButton>(kIdResetCounters)->click();
  EXPECT_EQ(dlg_.ItemText(kIdFontCount), "0");
  EXPECT_TRUE(Item<QWidget>(kIdExtFont)->isEnabled());

  window_.show();
  Item<QPushButton>(kIdOk)->click();
  EXPECT_FALSE(window_.isVisible());
  EXPECT_EQ(window_.result(), QDialog::Accepted);
}

TEST_F(MainWindowTest, FirmwareGoesFromTheChosenFileToATcpPrinter) {
  constexpr std::string_view kToken = "_W66J";
  sim::Options options;
  options.tcpAddress = "127.0.0.70";
  options.profile = sim::TokenPrinter(kToken);
  const std::unique_ptr<sim::PrinterSim> started =
      testing_support::StartedPrinter(std::move(options));
  sim::PrinterSim& printer = *started;

  const std::vector<uint8_t> image = sim::ImageBytes(kTaggedImageSize, kToken);
  const testing_support::TempDir dir;
  const std::string path = dir / "image.bin";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()),
             static_cast<std::streamsize>(image.size()));

  Start();
  window_.show();
  SelectPort(Item<QComboBox>(kIdPort)->findText("TCP/IP"));
  auto* ip = Item<QLineEdit>(kIdIpAddress);
  ip->setText("127.0.0.70");
  emit ip->textEdited(ip->text());

  ModalWatcher watcher;
  watcher.fileToOpen = QString::fromStdString(path);
  watcher.yesAnswers = 1;
  Item<QPushButton>(kIdFileOpen)->click();
  ASSERT_EQ(watcher.shown.size(), 1u);
  EXPECT_EQ(Item<QLineEdit>(kIdFilePath)->text().toStdString(), path);
  Item<QPushButton>(kIdPrinterFw)->click();
  window_.WaitForJob();

  ASSERT_EQ(watcher.shown.size(), 3u);
  EXPECT_EQ(watcher.shown[1].title, "FIRMWARE");
  EXPECT_EQ(watcher.shown[1].text, "Do you want to download firmware?");
  EXPECT_EQ(watcher.shown[1].buttons.size(), 2);  // Yes and No
  EXPECT_EQ(watcher.shown[2].title, "Firmware");
  EXPECT_TRUE(watcher.shown[2].text.startsWith("Firmware download completed"))
      << watcher.shown[2].text.toStdString();
  EXPECT_EQ(watcher.shown[2].icon, QMessageBox::Information);
  EXPECT_EQ(watcher.yesAnswers, 0);

  using namespace std::chrono_literals;
  ASSERT_TRUE(printer.WaitForFrames(1, 5s));
  const std::vector<sim::DecodedFrame> frames = printer.Frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].mode, 0x64);
  EXPECT_EQ(frames[0].length, 327'680u);
  EXPECT_TRUE(frames[0].checksumOk);
  EXPECT_EQ(frames[0].payload, std::vector<uint8_t>(image.begin(), image.begin() + 327'680));

  EXPECT_EQ(host_.progress(), nullptr);
  for (QWidget* window : QApplication::topLevelWidgets()) {
    EXPECT_NE(window->windowTitle(), "Download");
  }
  EXPECT_TRUE(Item<QWidget>(kIdPrinterFw)->isEnabled());
}

// The font the printer's firmware takes, from the Ext' Font button to the completion message; the
// job buttons stay disabled while the job asks and sends.
TEST_F(MainWindowTest, ExtFontLoadsTheFontThePrinterTakes) {
  sim::Options options;
  options.tcpAddress = "127.0.0.199";
  options.profile = sim::TokenPrinter("_P508HAN");
  const std::unique_ptr<sim::PrinterSim> printer =
      testing_support::StartedPrinter(std::move(options));

  Start();
  window_.show();
  SelectPort(Item<QComboBox>(kIdPort)->findText("TCP/IP"));
  auto* ip = Item<QLineEdit>(kIdIpAddress);
  ip->setText("127.0.0.199");
  emit ip->textEdited(ip->text());

  ModalWatcher watcher;
  watcher.yesAnswers = 1;
  std::vector<bool> jobButtonsEnabled;
  watcher.onShown = [&] {
    jobButtonsEnabled.push_back(Item<QWidget>(kIdExtFont)->isEnabled() ||
                                Item<QWidget>(kIdFileOpen)->isEnabled());
  };
  Item<QPushButton>(kIdExtFont)->click();
  window_.WaitForJob();

  ASSERT_EQ(watcher.shown.size(), 2u);
  EXPECT_EQ(watcher.shown[0].title, "FONT");
  EXPECT_EQ(watcher.shown[0].text, "Do you want to download Korean font?");
  EXPECT_EQ(watcher.shown[0].buttons.size(), 2);  // Yes and No
  EXPECT_EQ(watcher.shown[1].title, "FONT");
  EXPECT_TRUE(watcher.shown[1].text.startsWith("Font download completed"))
      << watcher.shown[1].text.toStdString();
  EXPECT_EQ(watcher.shown[1].icon, QMessageBox::Information);
  EXPECT_EQ(jobButtonsEnabled, (std::vector<bool>{false, false}));

  using namespace std::chrono_literals;
  ASSERT_TRUE(printer->WaitForFrames(1, 5s));
  const sim::DecodedFrame frame = printer->Frames().at(0);
  EXPECT_EQ(frame.mode, 0x65);
  EXPECT_TRUE(frame.checksumOk);
  const std::span<const uint8_t> korean = FontImageOf(FontImageId::Korean).bytes;
  EXPECT_TRUE(std::equal(frame.payload.begin(), frame.payload.end(), korean.begin(), korean.end()));
  EXPECT_TRUE(Item<QWidget>(kIdExtFont)->isEnabled());
}

// Tells each paint event a widget gets.
class PaintSpy : public QObject {
 public:
  PaintSpy(QWidget& widget, std::function<void()> onPaint) : onPaint_(std::move(onPaint)) {
    widget.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::Paint) onPaint_();
    return false;
  }

 private:
  std::function<void()> onPaint_;
};

// A printer that takes the identify command and never answers holds the job in its read window
// for seconds. The window meanwhile runs its timers, repaints, shows the wait cursor, keeps the
// job buttons, EXIT and its close locked, and keeps the operator's input for the job's end; the
// job then ends with the message of a printer that gave no answer. Address: 127.0.0.26.
TEST_F(MainWindowTest, WindowAnswersWhileTheJobWaitsForASilentPrinter) {
  sim::Options options;
  options.tcpAddress = "127.0.0.26";
  options.faults.silent = true;
  const std::unique_ptr<sim::PrinterSim> printer =
      testing_support::StartedPrinter(std::move(options));
  Start();
  window_.show();
  SelectPort(Item<QComboBox>(kIdPort)->findText("TCP/IP"));
  auto* ip = Item<QLineEdit>(kIdIpAddress);
  ip->setText("127.0.0.26");
  emit ip->textEdited(ip->text());

  std::vector<std::string> seen;  // what the GUI thread saw, in order
  bool waiting = false;           // the printer has the identify command; the job waits
  bool painted = false;
  std::vector<bool> lockedEnabled;
  bool waitCursor = false;
  QString status;  // the progress window's line while the job waits
  bool minimised = false;
  ModalWatcher watcher;
  watcher.onShown = [&] {
    seen.emplace_back("message");
    if (host_.progress() != nullptr) seen.emplace_back("progress window under the message");
  };
  const PaintSpy paints(window_, [&] {
    if (waiting && !std::exchange(painted, true)) seen.emplace_back("paint");
  });
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (waiting || printer->Received().empty()) return;
    waiting = true;
    seen.emplace_back("timer");
    const QCursor* cursor = QApplication::overrideCursor();
    waitCursor = cursor != nullptr && cursor->shape() == Qt::WaitCursor;
    for (int id : {kIdFileOpen, kIdPrinterFw, kIdExtFont, kIdOk})
      lockedEnabled.push_back(Item<QWidget>(id)->isEnabled());
    if (host_.progress() != nullptr) status = host_.progress()->m_timeLeft->text();
    // The operator may put the window away meanwhile, and bring it back.
    window_.showMinimized();
    minimised = window_.isMinimized();
    window_.showNormal();
    // A second job, EXIT or a close would take the port or the dialog from under this one.
    Item<QPushButton>(kIdExtFont)->click();
    Item<QPushButton>(kIdOk)->click();
    seen.emplace_back(window_.close() ? "closed" : "close refused");
    SelectPort(2);  // COM3
    window_.update();
  });
  look.start(5);
  Item<QPushButton>(kIdExtFont)->click();
  window_.WaitForJob();
  seen.emplace_back("job ended");

  EXPECT_EQ(seen,
            (std::vector<std::string>{"timer", "close refused", "paint", "message", "job ended"}));
  EXPECT_TRUE(waitCursor);
  EXPECT_EQ(lockedEnabled, std::vector<bool>(4, false));
  EXPECT_EQ(status, "asking the printer on 127.0.0.26…");
  EXPECT_TRUE(window_.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(minimised);
  ASSERT_EQ(watcher.shown.size(), 1u);
  EXPECT_EQ(watcher.shown[0].title, "Port Error");
  EXPECT_EQ(watcher.shown[0].text, "[3]Communication error. Unavailable to download.");
  EXPECT_EQ(watcher.shown[0].icon, QMessageBox::Warning);
  EXPECT_EQ(watcher.shown[0].details,
            "the printer took the connection but gave no answer within 3 s");
  EXPECT_EQ(printer->Connections(), 1u);
  EXPECT_TRUE(window_.isVisible());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // The port chosen during the job is in force once it has ended.
  EXPECT_EQ(dlg_.PortList().GetCurSel(), 2);
  EXPECT_TRUE(Item<QWidget>(kIdBaud)->isEnabled());
  EXPECT_TRUE(Item<QWidget>(kIdExtFont)->isEnabled());
}

// One job at a time: while one runs, a second start is refused, EXIT and the close are locked,
// and the strip asked for from the menu waits, its menu entry checked at once. A job that throws
// then gives the window back, unlocked and with the strip shown at the template's height, before
// one application box says why; the window stays.
TEST_F(MainWindowTest, AJobThatThrowsGivesTheWindowBackAndSaysWhy) {
  Start();
  window_.show();
  std::promise<void> release;
  ASSERT_TRUE(window_.StartJob([released = release.get_future().share()] {
    released.wait();
    throw std::runtime_error("no such port entry");
  }));
  bool secondRan = false;
  EXPECT_FALSE(window_.StartJob([&] { secondRan = true; }));
  EXPECT_FALSE(window_.Run([&] { secondRan = true; }));
  EXPECT_FALSE(window_.close());
  EXPECT_FALSE(Item<QWidget>(kIdOk)->isEnabled());
  window_.ServiceAction()->trigger();
  EXPECT_TRUE(window_.ServiceAction()->isChecked());
  EXPECT_EQ(window_.height(), window_.TemplateHeight() - 100);
  EXPECT_FALSE(Item<QWidget>(kIdPatternPrint)->isVisible());

  ModalWatcher watcher;
  std::vector<bool> givenBack;  // at the box: the job buttons, the strip, the window's height
  watcher.onShown = [&] {
    givenBack = {Item<QWidget>(kIdExtFont)->isEnabled(), Item<QWidget>(kIdOk)->isEnabled(),
                 Item<QWidget>(kIdPatternPrint)->isVisible(),
                 window_.height() == window_.TemplateHeight()};
  };
  release.set_value();
  window_.WaitForJob();
  EXPECT_FALSE(secondRan);
  ASSERT_EQ(watcher.shown.size(), 1u);
  EXPECT_EQ(watcher.shown[0].title, kApplicationTitle);
  EXPECT_EQ(watcher.shown[0].icon, QMessageBox::Critical);
  EXPECT_TRUE(watcher.shown[0].text.startsWith("The job stopped on an error: no such port entry\n"))
      << watcher.shown[0].text.toStdString();
  EXPECT_EQ(givenBack, std::vector<bool>(4, true));
  EXPECT_TRUE(dlg_.EnabledOnScreen(kIdOk));
  EXPECT_TRUE(window_.isVisible());
}

// FILE OPEN under the WiFi type makes the file a WiFi module's firmware: the window says so beside
// the path, offers the wireless job instead of the printer firmware's, and the job sends the file
// to the printer behind the USB port, the job buttons locked while it runs.
TEST_F(MainWindowTest, WifiFirmwareGoesFromTheChosenFileToAUsbPrinter) {
  sim::Options options;
  options.profile = sim::TokenPrinter("_P508V504");
  options.profile.wifiReply = {'W', 'I', 'F', 'I', '_', 'I', 'N', 'C'};
  const std::unique_ptr<sim::PrinterSim> printer =
      testing_support::StartedPrinter(std::move(options));
  const testing_support::TempDir dir;
  const UsbRoots roots = testing_support::AddFakeUsbPrinter(
      dir / "usb", {"lp0", "f00d", "0001", "MFG:Test;", printer->PtyPath()});
  const ScopedEnv sysfs("VANTORN_SYSFS_ROOT", roots.sysfs.c_str());
  const ScopedEnv dev("VANTORN_DEV_ROOT", roots.dev.c_str());
  std::vector<uint8_t> file(5000);
  for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 3);
  const std::string path = dir / "wifi.bin";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));

  dlg_.SetDevices(DeviceVariablesFromEnvironment());
  Start();
  window_.show();
  ASSERT_EQ(Item<QComboBox>(kIdPort)->currentText(), "USB");
  EXPECT_TRUE(window_.FileKind()->isHidden());
  ModalWatcher watcher;
  watcher.fileToOpen = QString::fromStdString(path);
  watcher.fileType = "WiFi module firmware";
  watcher.yesAnswers = 1;
  Item<QPushButton>(kIdFileOpen)->click();
  ASSERT_EQ(watcher.shown.size(), 1u);
  EXPECT_EQ(Item<QLineEdit>(kIdFilePath)->text().toStdString(), path);
  EXPECT_TRUE(Item<QWidget>(kIdWirelessFw)->isEnabled());
  EXPECT_FALSE(Item<QWidget>(kIdPrinterFw)->isEnabled());
  EXPECT_TRUE(window_.FileKind()->isVisible());
  EXPECT_EQ(window_.FileKind()->text(), "WiFi module firmware");
  EXPECT_TRUE(window_.Item(kIdFilePath)->geometry().contains(window_.FileKind()->geometry()));

  std::vector<bool> jobButtonsEnabled;
  watcher.onShown = [&] {
    for (int id : {kIdFileOpen, kIdPrinterFw, kIdWirelessFw, kIdOk})
      jobButtonsEnabled.push_back(Item<QWidget>(id)->isEnabled());
  };
  Item<QPushButton>(kIdWirelessFw)->click();
  window_.WaitForJob();
  ASSERT_EQ(watcher.shown.size(), 3u);
  EXPECT_EQ(watcher.shown[1].title, "Wireless");
  EXPECT_EQ(watcher.shown[1].text, "Will you download WiFi firmware?");
  EXPECT_EQ(watcher.shown[1].buttons.size(), 2);  // Yes and No
  EXPECT_EQ(watcher.shown[2].title, "Wireless");
  EXPECT_EQ(watcher.shown[2].text.toStdString(),
            "WiFi firmware downloaded.\nAfter printer rebooting, it will be applied.\nIt takes "
            "about 1 minute 30 seconds.\n[Prohibited to power-off]");
  EXPECT_EQ(watcher.shown[2].icon, QMessageBox::Information);
  EXPECT_EQ(jobButtonsEnabled, std::vector<bool>(8, false));

  using namespace std::chrono_literals;
  ASSERT_TRUE(printer->WaitForFrames(1, 5s));
  EXPECT_EQ(printer->Frames().at(0).mode, 0x28);
  EXPECT_TRUE(printer->Frames().at(0).checksumOk);
  EXPECT_EQ(printer->Frames().at(0).payload, file);
  EXPECT_TRUE(Item<QWidget>(kIdWirelessFw)->isEnabled());
}

TEST(QtWindowHostTest, ProgressWindowIsModelessAndGoesAway) {
  FakeMonitor monitor;
  QtWindowHost host(monitor);
  host.ProgressCreate();
  ASSERT_NE(host.progress(), nullptr);
  EXPECT_TRUE(host.progress()->isVisible());
  EXPECT_FALSE(host.progress()->isModal());
  EXPECT_EQ(host.progress()->windowTitle(), "Download");
  host.ProgressSetRange(0, 4);
  host.ProgressSetPos(3);
  EXPECT_EQ(host.progress()->m_progress->maximum(), 4);
  EXPECT_EQ(host.progress()->m_progress->value(), 3);
  EXPECT_EQ(host.progress()->m_timeLeft->text(), "");
  host.ProgressBytes(3072, 4096, PaceOf(3072, 4096, std::chrono::seconds(1)));
  EXPECT_EQ(host.progress()->m_progress->value(), 3);  // the bar keeps the dialog's position
  EXPECT_TRUE(host.progress()->m_timeLeft->text().startsWith("75%  "));
  EXPECT_TRUE(host.progress()->m_timeLeft->text().endsWith(" left"));
  // The label's line lies whole inside the window, under the bar.
  const QLabel& timeLeft = *host.progress()->m_timeLeft;
  EXPECT_TRUE(host.progress()->rect().contains(timeLeft.geometry()));
  EXPECT_GT(timeLeft.y(), host.progress()->m_progress->geometry().bottom());
  EXPECT_LE(timeLeft.fontMetrics().height(), timeLeft.height());
  // A busy printer's wait takes the place of the time left, whole on the line.
  host.ProgressBusy(std::chrono::seconds(12));
  EXPECT_EQ(timeLeft.text(), "printer busy, waiting 12 s");
  EXPECT_LE(timeLeft.fontMetrics().horizontalAdvance(timeLeft.text()), timeLeft.width());
  host.PumpMessages();
  host.ProgressDestroy();
  EXPECT_EQ(host.progress(), nullptr);
  host.ProgressSetPos(1);  // after the window is gone: nothing to update
}

// A status opens the progress window for its line when none is up and closes it again when the
// wait ends; over a transfer's own window it takes the line alone, Korean whole on it.
TEST(QtWindowHostTest, StatusShowsOnTheProgressWindowsLine) {
  FakeMonitor monitor;
  QtWindowHost host(monitor);
  const std::string korean = StatusText(StatusId::AskingPrinter, true, "127.0.0.255");
  host.ShowStatus(korean);
  ASSERT_NE(host.progress(), nullptr);
  EXPECT_TRUE(host.progress()->isVisible());
  const QLabel& line = *host.progress()->m_timeLeft;
  EXPECT_EQ(line.text().toStdString(), korean);
  EXPECT_LE(line.fontMetrics().horizontalAdvance(line.text()), line.width());
  host.ShowStatus({});
  EXPECT_EQ(host.progress(), nullptr);

  host.ProgressCreate();
  const PopupDlg* transfer = host.progress();
  host.ShowStatus("asking the printer on COM1…");
  host.ShowStatus({});
  EXPECT_EQ(host.progress(), transfer);
  EXPECT_EQ(host.progress()->m_timeLeft->text(), "");
  host.ProgressDestroy();
}

// A job's thread reaches the window through the host: each call runs on the GUI thread in the
// order the job made it, the progress it only passes on included, and a box's answer comes back.
TEST(QtWindowHostTest, CallsFromAJobsThreadRunOnTheGuiThreadInOrder) {
  FakeMonitor monitor;
  QtWindowHost host(monitor);
  ModalWatcher watcher;
  watcher.yesAnswers = 1;
  std::vector<int> positions;  // the bar's position as each box came up
  watcher.onShown = [&] {
    positions.push_back(host.progress() != nullptr ? host.progress()->m_progress->value() : -1);
  };
  std::atomic<bool> done = false;
  MsgAnswer answer = MsgAnswer::No;
  std::thread job([&] {
    host.ProgressCreate();
    host.ProgressSetRange(0, 4);
    host.ProgressSetPos(3);
    answer = host.MessageBox("Go on?", "FIRMWARE", {MsgIcon::Question, MsgButtons::YesNo}, {});
    host.ProgressDestroy();
    done = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] {});  // wakes the loop below
  });
  while (!done) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  job.join();
  EXPECT_EQ(answer, MsgAnswer::Yes);
  EXPECT_EQ(positions, std::vector<int>{3});
  EXPECT_EQ(host.progress(), nullptr);
}

// The operator sees the system's labels alone, and every filter shows the files that system would
// show: names in any case, and under "All Files (*.*)" names without a dot too.
TEST(QtWindowHostTest, OpenFileFiltersShowTheLabelsAndMatchAsTheSystemDoes) {
  const testing_support::TempDir dir;
  for (const char* name : {"fw.bin", "FW.BIN", "x.Fmw", "lsbin", "a.hex", "B.FNT", "notes.txt"}) {
    std::ofstream(dir / name).put('x');
  }
  struct Case {
    std::string label;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"Binary File (*.fmw;*.Bin)", {"FW.BIN", "fw.bin", "x.Fmw"}},
      {"Hex File (*.Hex)", {"a.hex"}},
      {"Font File (*.Fnt)", {"B.FNT"}},
      {"All Files (*.*)", {"B.FNT", "FW.BIN", "a.hex", "fw.bin", "lsbin", "notes.txt", "x.Fmw"}},
      {"Bluetooth module firmware (*.bin)", {"FW.BIN", "fw.bin"}},
      {"WiFi module firmware (*.bin)", {"FW.BIN", "fw.bin"}},
  };

  QFileDialog dialog;
  SetUpOpenFileDialog(dialog, kFirmwareFileFilter);
  auto* model = dialog.findChild<QFileSystemModel*>();
  auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
  ASSERT_NE(model, nullptr);
  ASSERT_NE(types, nullptr);
  ASSERT_EQ(types->count(), std::size(cases));
  EXPECT_EQ(types->currentIndex(), 0);
  dialog.setDirectory(QString::fromStdString(dir.path()));
  const QModelIndex folder = model->index(QString::fromStdString(dir.path()));
  const auto shownNow = [model, &folder] {
    std::vector<std::string> shown;
    for (int row = 0; row < model->rowCount(folder); ++row) {
      const QModelIndex file = model->index(row, 0, folder);
      if (model->flags(file) & Qt::ItemIsEnabled)
        shown.push_back(model->fileName(file).toStdString());
    }
    std::sort(shown.begin(), shown.end());
    return shown;
  };

  for (int i = 0; i < types->count(); ++i) {
    dialog.selectNameFilter(dialog.nameFilters()[i]);
    // The model reads the folder on a thread of its own and adds what it found in batches.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::vector<std::string> shown = shownNow();
    while (shown != cases[i].shown && std::chrono::steady_clock::now() < deadline) {
      QApplication::processEvents(QEventLoop::AllEvents, 10);
      shown = shownNow();
    }
    EXPECT_EQ(types->itemText(i).toStdString(), cases[i].label);
    EXPECT_EQ(shown, cases[i].shown) << cases[i].label;
  }
}

// The columns beside the names show their texts whole ("512.00 KiB", not "512…KiB").
TEST(QtWindowHostTest, OpenFileDialogShowsSizeTypeAndDateWhole) {
  const testing_support::TempDir dir;
  const std::string image(kTaggedImageSize, 'x');
  std::ofstream(dir / "firmware-v504.bin", std::ios::binary)
      .write(image.data(), static_cast<std::streamsize>(image.size()));
  {
    // The columns as narrow as an operator can drag them; the next dialog restores their widths
    // from the settings this one leaves.
    QFileDialog last;
    SetUpOpenFileDialog(last, kFirmwareFileFilter);
    QHeaderView* header = last.findChild<QTreeView*>("treeView")->header();
    for (int column = 1; column < header->count(); ++column) {
      header->setSectionResizeMode(column, QHeaderView::Interactive);
      header->resizeSection(column, 8);
    }
  }
  QFileDialog dialog;
  SetUpOpenFileDialog(dialog, kFirmwareFileFilter);
  dialog.setDirectory(QString::fromStdString(dir.path()));
  dialog.show();
  auto* view = dialog.findChild<QTreeView*>("treeView");
  ASSERT_NE(view, nullptr);
  // The model reads the folder on a thread of its own; the columns follow the rows it adds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (view->model()->rowCount(view->rootIndex()) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  QApplication::processEvents();
  ASSERT_EQ(view->model()->rowCount(view->rootIndex()), 1);
  const QAbstractItemView& items = *view;  // where the width a column's texts need is public
  for (int column = 0; column < view->model()->columnCount(view->rootIndex()); ++column) {
    EXPECT_GE(view->columnWidth(column), items.sizeHintForColumn(column))
        << view->model()->headerData(column, Qt::Horizontal).toString().toStdString();
  }
}

TEST(QtWindowHostTest, MessageBoxesCarryCaptionIconAndAnswer) {
  FakeMonitor monitor;
  QtWindowHost host(monitor);
  ModalWatcher watcher;
  EXPECT_EQ(host.MessageBox("Go on?", "FIRMWARE", {MsgIcon::Question, MsgButtons::YesNo}, {}),
            MsgAnswer::No);
  EXPECT_EQ(host.MessageBox("Done.", "FONT", {MsgIcon::Information, MsgButtons::Ok}, {}),
            MsgAnswer::Ok);
  EXPECT_EQ(host.AppMessageBox("File Open Failed.", {MsgIcon::Stop, MsgButtons::Ok},
                               "/tmp/fw.bin: Permission denied"),
            MsgAnswer::Ok);
  ASSERT_EQ(watcher.shown.size(), 3u);
  EXPECT_EQ(watcher.shown[0].title, "FIRMWARE");
  EXPECT_EQ(watcher.shown[0].icon, QMessageBox::Question);
  EXPECT_EQ(watcher.shown[0].buttons.size(), 2);
  EXPECT_EQ(watcher.shown[1].icon, QMessageBox::Information);
  EXPECT_EQ(watcher.shown[2].title, "Vantorn Program 3.02");
  EXPECT_EQ(watcher.shown[2].icon, QMessageBox::Critical);
  EXPECT_EQ(watcher.shown[2].text, "File Open Failed.") << "the system's text stays as it is";
  EXPECT_EQ(watcher.shown[2].details, "/tmp/fw.bin: Permission denied");
  EXPECT_EQ(watcher.shown[0].details, "");
}

}  // namespace

namespace {

// The strip the start-up cuts off is reached from the window's menu: the pattern goes to the
// printer as the check box says, and the counters are reset. Address: 127.0.0.71.
TEST_F(MainWindowTest, ServiceStripPrintsThePatternAndResetsTheCounters) {
  sim::Options options;
  options.tcpAddress = "127.0.0.71";
  const std::unique_ptr<sim::PrinterSim> printer =
      testing_support::StartedPrinter(std::move(options));
  Start();
  window_.show();
  EXPECT_FALSE(Item<QPushButton>(kIdPatternPrint)->isVisible());
  EXPECT_EQ(window_.ServiceAction()->text(), "&Service controls");
  window_.ServiceAction()->trigger();
  EXPECT_EQ(window_.height(), window_.TemplateHeight());
  for (int id : {kIdPatternPrint, kIdSelf, kIdResetCounters, kIdFirmwareCount, kIdFontCount}) {
    EXPECT_TRUE(window_.Item(id)->isVisible()) << id;
  }

  SelectPort(Item<QComboBox>(kIdPort)->findText("TCP/IP"));
  auto* ip = Item<QLineEdit>(kIdIpAddress);
  ip->setText("127.0.0.71");
  emit ip->textEdited(ip->text());
  Item<QCheckBox>(kIdSelf)->setChecked(false);
  ModalWatcher watcher;
  Item<QPushButton>(kIdPatternPrint)->click();
  window_.WaitForJob();
  using namespace std::chrono_literals;
  ASSERT_TRUE(printer->WaitForBytes(142, 5s));
  const std::vector<uint8_t> received = printer->Received();
  ASSERT_EQ(received.size(), 142u);
  EXPECT_EQ(std::vector<uint8_t>(received.end() - 4, received.end()),
            (std::vector<uint8_t>{0x1D, 0x56, 0x42, 0x00}));
  EXPECT_TRUE(watcher.shown.empty());

  auto* count = Item<QLineEdit>(kIdFirmwareCount);
  count->setText("7");
  emit count->textEdited(count->text());
  Item<QPushButton>(kIdResetCounters)->click();
  EXPECT_EQ(count->text(), "0");
  EXPECT_EQ(Item<QLineEdit>(kIdFontCount)->text(), "0");

  window_.ServiceAction()->trigger();
  EXPECT_EQ(window_.height(), window_.TemplateHeight() - 100);
  EXPECT_FALSE(Item<QPushButton>(kIdPatternPrint)->isVisible());
}

}  // namespace
