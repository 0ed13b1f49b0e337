// The window's start-up and port selection on the control models alone: no display needed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>

#include "testing/recording_host.h"
#include "testing/scoped_env.h"
#include "ui/dialog.h"

namespace {

using ::testing::ElementsAre;
using testing_support::ScopedEnv;

// Runs each test on a new dialog with an English locale. The host precedes the dialog because the
// dialog refers to it for its whole life.
class DialogWindowTest : public ::testing::Test {
 protected:
  ScopedEnv lcAll_{"LC_ALL", "en_US.UTF-8"};
  RecordingHost host_;
  CVANTORNDlg dlg_{host_};
};

// OnInitDialog selects USB but does not call OnSelchangePort, so the enabled states checked here
// are the template's own.
TEST_F(DialogWindowTest, StartUpLeavesTemplateStatesAndHidesTheCutStrip) {
  EXPECT_TRUE(dlg_.OnInitDialog());

  EXPECT_TRUE(dlg_.m_cbPort.enabled);
  EXPECT_FALSE(dlg_.m_cbBaud.enabled);
  EXPECT_FALSE(dlg_.m_ipAddr.enabled);
  EXPECT_FALSE(dlg_.GetDlgItem(kIdPrinterFw).enabled);
  EXPECT_FALSE(dlg_.GetDlgItem(kIdWirelessFw).enabled);
  EXPECT_FALSE(dlg_.GetDlgItem(kIdFilePath).enabled);
  EXPECT_TRUE(dlg_.GetDlgItem(kIdExtFont).enabled);
  EXPECT_TRUE(dlg_.m_stLogo.visible);
  // ShowServiceStrip(false) hides the first seven. Start-up does not touch the visibility of the
  // flow list, its label or the serial settings, so those three come hidden from the template.
  for (int id :
       {kIdFirmwareCountLabel, kIdFirmwareCount, kIdFontCountLabel, kIdFontCount, kIdResetCounters,
        kIdSelf, kIdPatternPrint, kIdFlow, kIdFlowLabel, kIdSerialInfo}) {
    EXPECT_FALSE(dlg_.GetDlgItem(id).visible) << id;
  }
  EXPECT_FALSE(dlg_.m_cbFlow.enabled);

  EXPECT_EQ(dlg_.GetDlgItemText(kIdFirmwareCount), "0");
  EXPECT_EQ(dlg_.GetDlgItemText(kIdFontCount), "0");
  EXPECT_EQ(dlg_.GetDlgItemText(kIdFilePath), "File Path");
  // The constructor's wording, without blanks after the commas, brought into the edit by
  // UpdateData(false).
  EXPECT_EQ(dlg_.GetDlgItemText(kIdSerialInfo),
            "Data Lenght=8,Stop Bit=1,Parity=None,HandShake=DTR/DSR");
  EXPECT_EQ(dlg_.GetDlgItemText(kIdPrinterFw), "Printer F/W");
  EXPECT_EQ(dlg_.GetDlgItemText(kIdOk), "EXIT");

  // The order is that of kNotifiedDevices; the failure test below depends on Disk being second.
  EXPECT_THAT(host_.registeredDeviceClasses, ElementsAre(DeviceClass::Usb, DeviceClass::Disk,
                                                         DeviceClass::Hid, DeviceClass::Network));
  EXPECT_TRUE(host_.messages.empty());
}

TEST_F(DialogWindowTest, KoreanSystemGetsFiveKoreanCaptions) {
  // Takes effect although dlg_ already exists, since the captions are replaced during
  // OnInitDialog.
  ScopedEnv korean{"LC_ALL", "ko_KR.UTF-8"};
  dlg_.OnInitDialog();
  EXPECT_EQ(dlg_.GetDlgItemText(kIdPrinterFw), "프린터 펌웨어\r\n다운로드");
  EXPECT_EQ(dlg_.GetDlgItemText(kIdExtFont), "폰트 다운로드");
  EXPECT_EQ(dlg_.GetDlgItemText(kIdWirelessFw), "블루투스/WiFi\r\n펌웨어 다운로드");
  EXPECT_EQ(dlg_.GetDlgItemText(kIdFileOpen), "파일 열기");
  EXPECT_EQ(dlg_.GetDlgItemText(kIdOk), "종료");
  // The labels are the template's in every language.
  EXPECT_EQ(dlg_.GetDlgItemText(kIdBaudLabel), "BaudRate.   ");
}

TEST_F(DialogWindowTest, PortSelectionSetsThePortSettings) {
  struct Case {
    int selection;
    bool baudAndFlow;
    bool serialInfo;
    bool ip;
  };
  // One dialog serves all rows, so each starts from the state the row before left. Going from COM3
  // to LPT1 must switch the serial settings off, and going from TCP/IP to COM1 must switch them on
  // again and disable the address. Rows 8 and 9 stand on either side of the serial limit.
  const Case cases[] = {
      {2, true, true, false},     // COM3
      {9, false, false, false},   // LPT1
      {12, false, false, false},  // USB
      {13, false, false, true},   // TCP/IP
      {0, true, true, false},     // COM1
      {8, true, true, false},     // COM9
  };
  dlg_.OnInitDialog();
  for (const Case& c : cases) {
    dlg_.m_cbPort.SetCurSel(c.selection);
    dlg_.OnSelchangePort();
    EXPECT_EQ(dlg_.m_cbBaud.enabled, c.baudAndFlow) << c.selection;
    EXPECT_EQ(dlg_.m_cbFlow.enabled, c.baudAndFlow) << c.selection;
    EXPECT_EQ(dlg_.GetDlgItem(kIdSerialInfo).visible, c.serialInfo) << c.selection;
    EXPECT_EQ(dlg_.m_ipAddr.enabled, c.ip) << c.selection;
    // The flow list is enabled together with the baud list but stays hidden, even for a serial
    // port.
    EXPECT_FALSE(dlg_.m_cbFlow.visible) << c.selection;
    EXPECT_FALSE(dlg_.GetDlgItem(kIdFlowLabel).visible) << c.selection;
  }
}

TEST_F(DialogWindowTest, NoSelectionChangesNothing) {
  dlg_.OnInitDialog();
  // TCP/IP is chosen first because its state tells the outcomes apart: if -1 were handled as a
  // serial index, the address would be disabled and the baud list enabled.
  dlg_.m_cbPort.SetCurSel(13);
  dlg_.OnSelchangePort();
  dlg_.m_cbPort.SetCurSel(-1);
  dlg_.OnSelchangePort();
  EXPECT_TRUE(dlg_.m_ipAddr.enabled);
  EXPECT_FALSE(dlg_.m_cbBaud.enabled);
}

TEST_F(DialogWindowTest, SerialTextReachesTheEditOnlyWithTheNextDataExchange) {
  dlg_.OnInitDialog();
  dlg_.m_cbPort.SetCurSel(3);
  dlg_.OnSelchangePort();
  // Differs from the start-up text only by the blanks after the commas, which is how the checks
  // below tell the two apart.
  const std::string spaced = "Data Lenght=8, Stop Bit=1, Parity=None, HandShake=DTR/DSR";
  EXPECT_EQ(dlg_.m_strSerialInfo, spaced);
  EXPECT_EQ(dlg_.GetDlgItemText(kIdSerialInfo),
            "Data Lenght=8,Stop Bit=1,Parity=None,HandShake=DTR/DSR");
  // False copies the members into the edits; true would overwrite the new member text with the old
  // edit text.
  dlg_.UpdateData(false);
  EXPECT_EQ(dlg_.GetDlgItemText(kIdSerialInfo), spaced);
}

TEST_F(DialogWindowTest, FailedNotificationRegistrationShowsOneMessageAndStops) {
  struct Case {
    int error;
    const char* text;
  };
  // The first error has a system text. The second has none, so its number appears in hexadecimal:
  // 99999 is 0x1869F.
  const Case cases[] = {
      {EACCES, "Can't register device notification: Permission denied"},
      {99999, "Can't register device notification: Unknown error 0x1869F"},
  };
  for (const Case& c : cases) {
    // A Korean system gets the same text: the message exists in English only.
    ScopedEnv korean{"LC_ALL", "ko_KR.UTF-8"};
    // Each row needs its own host and dialog, because the registered classes and messages
    // accumulate in the host.
    RecordingHost host;
    // Disk is the second class, so USB succeeds, the failed Disk attempt is still recorded, and
    // Hid and Network are not tried.
    host.failingDeviceClass = DeviceClass::Disk;
    host.deviceClassError = c.error;
    CVANTORNDlg dlg(host);
    EXPECT_FALSE(dlg.OnInitDialog());
    EXPECT_THAT(host.registeredDeviceClasses, ElementsAre(DeviceClass::Usb, DeviceClass::Disk));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_TRUE(host.messages[0].application);
    EXPECT_EQ(host.messages[0].text, c.text);
    EXPECT_EQ(host.messages[0].style, (MsgStyle{MsgIcon::Exclamation, MsgButtons::Ok}));
    // Nothing of the start-up is left undone before the registration.
    EXPECT_EQ(dlg.m_cbPort.GetText(), "USB");
  }
}

TEST_F(DialogWindowTest, ResetCountersZeroesCountsAndEdits) {
  dlg_.OnInitDialog();
  dlg_.m_nFirmwareCount = 4;
  dlg_.m_nFontCount = 2;
  // Makes this edit differ from the "0" that start-up wrote, so the reset has a text to change.
  dlg_.SetDlgItemText(kIdFirmwareCount, "4");
  dlg_.OnResetCounters();
  // A second reset, starting from zero, must leave the same result.
  dlg_.OnResetCounters();
  EXPECT_EQ(dlg_.m_nFirmwareCount, 0);
  EXPECT_EQ(dlg_.m_nFontCount, 0);
  EXPECT_EQ(dlg_.GetDlgItemText(kIdFirmwareCount), "0");
  EXPECT_EQ(dlg_.GetDlgItemText(kIdFontCount), "0");
}

TEST_F(DialogWindowTest, RunningJobLocksTheJobButtonsAndExitOnly) {
  dlg_.OnInitDialog();
  // The template leaves this button disabled. Enabling its model first shows that the job lock is
  // what disables it below, and that it comes back when the job ends.
  dlg_.GetDlgItem(kIdPrinterFw).enabled = true;
  dlg_.m_bJobRunning = true;
  for (int id : {kIdFileOpen, kIdPrinterFw, kIdExtFont, kIdWirelessFw, kIdResetCounters,
                 kIdPatternPrint, kIdOk}) {
    EXPECT_FALSE(dlg_.EnabledOnScreen(id)) << id;
  }
  // The port list is not among the job controls, so its own enabled flag still counts during a
  // job.
  EXPECT_TRUE(dlg_.EnabledOnScreen(kIdPort));
  dlg_.m_bJobRunning = false;
  EXPECT_TRUE(dlg_.EnabledOnScreen(kIdPrinterFw));
  EXPECT_FALSE(dlg_.EnabledOnScreen(kIdWirelessFw));  // the model still decides
}

}  // namespace
