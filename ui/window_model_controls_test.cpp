// The window's start-up and port selection on the control models alone: no display needed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>

#include "testing/recording_host.h"
#include "testing/scoped_env.h"
#include "ui/window_model.h"

namespace {

using ::testing::ElementsAre;
using testing_support::ScopedEnv;

// Members are built in this order and destroyed in reverse, so the English locale is set before
// the model exists, and the host outlives the model, which keeps a reference to it.
class DialogWindowTest : public ::testing::Test {
 protected:
  ScopedEnv lcAll_{"LC_ALL", "en_US.UTF-8"};
  RecordingHost host_;
  WindowModel dlg_{host_};
};

TEST_F(DialogWindowTest, StartUpLeavesTemplateStatesAndHidesTheCutStrip) {
  EXPECT_TRUE(dlg_.Start());

  // USB is selected after the start, so the serial settings and the IP address are both disabled
  // while the port list itself stays usable.
  EXPECT_TRUE(dlg_.PortList().enabled);
  EXPECT_FALSE(dlg_.BaudList().enabled);
  EXPECT_FALSE(dlg_.Address().enabled);
  EXPECT_FALSE(dlg_.Item(kIdPrinterFw).enabled);
  EXPECT_FALSE(dlg_.Item(kIdWirelessFw).enabled);
  EXPECT_FALSE(dlg_.Item(kIdFilePath).enabled);
  EXPECT_TRUE(dlg_.Item(kIdExtFont).enabled);
  EXPECT_TRUE(dlg_.Logo().visible);
  for (int id :
       {kIdFirmwareCountLabel, kIdFirmwareCount, kIdFontCountLabel, kIdFontCount, kIdResetCounters,
        kIdSelf, kIdPatternPrint, kIdFlow, kIdFlowLabel, kIdSerialInfo}) {
    EXPECT_FALSE(dlg_.Item(id).visible) << id;
  }
  EXPECT_FALSE(dlg_.FlowList().enabled);

  EXPECT_EQ(dlg_.ItemText(kIdFirmwareCount), "0");
  EXPECT_EQ(dlg_.ItemText(kIdFontCount), "0");
  EXPECT_EQ(dlg_.ItemText(kIdFilePath), "File Path");
  EXPECT_EQ(dlg_.ItemText(kIdSerialInfo), "Data Lenght=8,Stop Bit=1,Parity=None,HandShake=DTR/DSR");
  EXPECT_EQ(dlg_.ItemText(kIdPrinterFw), "Printer F/W");
  EXPECT_EQ(dlg_.ItemText(kIdOk), "EXIT");

  // ElementsAre checks the order as well as the contents: the order decides which classes are
  // still tried once one of them fails.
  EXPECT_THAT(host_.registeredDeviceClasses, ElementsAre(DeviceClass::Usb, DeviceClass::Disk,
                                                         DeviceClass::Hid, DeviceClass::Network));
  EXPECT_TRUE(host_.messages.empty());
}

TEST_F(DialogWindowTest, KoreanSystemGetsFiveKoreanCaptions) {
  // Set before Start, which is where the language takes effect: the fixture's model was already
  // built under the English locale and still gets Korean captions.
  ScopedEnv korean{"LC_ALL", "ko_KR.UTF-8"};
  dlg_.Start();
  EXPECT_EQ(dlg_.ItemText(kIdPrinterFw), "프린터 펌웨어\r\n다운로드");
  EXPECT_EQ(dlg_.ItemText(kIdExtFont), "폰트 다운로드");
  EXPECT_EQ(dlg_.ItemText(kIdWirelessFw), "블루투스/WiFi\r\n펌웨어 다운로드");
  EXPECT_EQ(dlg_.ItemText(kIdFileOpen), "파일 열기");
  EXPECT_EQ(dlg_.ItemText(kIdOk), "종료");
  // The labels are the template's in every language.
  EXPECT_EQ(dlg_.ItemText(kIdBaudLabel), "BaudRate.   ");
}

TEST_F(DialogWindowTest, PortSelectionSetsThePortSettings) {
  struct Case {
    // An index into the port list, counted from 0: 0 to 8 are COM1 to COM9, 9 to 11 LPT1 to LPT3,
    // then USB and TCP/IP.
    int selection;
    bool baudAndFlow;
    bool serialInfo;
    bool ip;
  };
  // One model goes through the cases in turn, so each starts from the settings the last one left.
  // The serial ports after TCP/IP show that the baud list comes back and the address is disabled
  // again.
  const Case cases[] = {
      {2, true, true, false},     // COM3
      {9, false, false, false},   // LPT1
      {12, false, false, false},  // USB
      {13, false, false, true},   // TCP/IP
      {0, true, true, false},     // COM1
      {8, true, true, false},     // COM9
  };
  dlg_.Start();
  for (const Case& c : cases) {
    dlg_.PortList().SetCurSel(c.selection);
    // Moving the selection and reacting to it are separate steps, so the test makes the call that
    // a window makes when its list changes.
    dlg_.PortSelectionChanged();
    EXPECT_EQ(dlg_.BaudList().enabled, c.baudAndFlow) << c.selection;
    EXPECT_EQ(dlg_.FlowList().enabled, c.baudAndFlow) << c.selection;
    EXPECT_EQ(dlg_.Item(kIdSerialInfo).visible, c.serialInfo) << c.selection;
    EXPECT_EQ(dlg_.Address().enabled, c.ip) << c.selection;
    // The flow list is enabled for a serial port but stays hidden with its label; a serial port
    // shows the fixed settings text instead.
    EXPECT_FALSE(dlg_.FlowList().visible) << c.selection;
    EXPECT_FALSE(dlg_.Item(kIdFlowLabel).visible) << c.selection;
  }
}

TEST_F(DialogWindowTest, NoSelectionChangesNothing) {
  dlg_.Start();
  // TCP/IP comes first so that the address is enabled. An index of -1 must then return without
  // touching anything; treated as some other port, it would disable the address.
  dlg_.PortList().SetCurSel(13);
  dlg_.PortSelectionChanged();
  dlg_.PortList().SetCurSel(-1);
  dlg_.PortSelectionChanged();
  EXPECT_TRUE(dlg_.Address().enabled);
  EXPECT_FALSE(dlg_.BaudList().enabled);
}

TEST_F(DialogWindowTest, SerialTextReachesTheEditOnlyWithTheNextDataExchange) {
  dlg_.Start();
  // Index 3 is COM4. Selecting it puts the spaced text into the model's state alone, and the edit
  // keeps the start-up text until UpdateData(false) copies the state out. UpdateData(true) at this
  // point would copy the old text back over the new one.
  dlg_.PortList().SetCurSel(3);
  dlg_.PortSelectionChanged();
  const std::string spaced = "Data Lenght=8, Stop Bit=1, Parity=None, HandShake=DTR/DSR";
  EXPECT_EQ(dlg_.ItemText(kIdSerialInfo), "Data Lenght=8,Stop Bit=1,Parity=None,HandShake=DTR/DSR");
  dlg_.UpdateData(false);
  EXPECT_EQ(dlg_.ItemText(kIdSerialInfo), spaced);
}

TEST_F(DialogWindowTest, FailedNotificationRegistrationShowsOneMessageAndStops) {
  struct Case {
    int error;
    const char* text;
  };
  // An error the system has a text for is shown with that text; another is shown by its number in
  // hexadecimal, so 99999 becomes 0x1869F.
  const Case cases[] = {
      {EACCES, "Can't register device notification: Permission denied"},
      {99999, "Can't register device notification: Unknown error 0x1869F"},
  };
  for (const Case& c : cases) {
    // A Korean system gets the same text: the message exists in English only.
    ScopedEnv korean{"LC_ALL", "ko_KR.UTF-8"};
    // A fresh host and model for each case, so that the messages and registrations counted below
    // belong to this start alone.
    RecordingHost host;
    host.failingDeviceClass = DeviceClass::Disk;
    host.deviceClassError = c.error;
    WindowModel dlg(host);
    EXPECT_FALSE(dlg.Start());
    // Disk is the second of the four classes. The failed attempt is recorded too, and Hid and
    // Network are not tried after it.
    EXPECT_THAT(host.registeredDeviceClasses, ElementsAre(DeviceClass::Usb, DeviceClass::Disk));
    // ASSERT ends the test here on a wrong count, because the next lines index the first message.
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_TRUE(host.messages[0].application);
    EXPECT_EQ(host.messages[0].text, c.text);
    EXPECT_EQ(host.messages[0].style, (MsgStyle{MsgIcon::Exclamation, MsgButtons::Ok}));
    // Nothing of the start-up is left undone before the registration.
    EXPECT_EQ(dlg.PortList().GetText(), "USB");
  }
}

TEST_F(DialogWindowTest, ResetCountersZeroesCountsAndEdits) {
  dlg_.Start();
  // The edits get their texts by hand, with no download run, so the reset has to rewrite the edits
  // and not just the counts behind them. The second reset finds zeros and must leave them.
  dlg_.SetItemText(kIdFirmwareCount, "4");
  dlg_.SetItemText(kIdFontCount, "2");
  dlg_.ResetCounters();
  dlg_.ResetCounters();
  EXPECT_EQ(dlg_.ItemText(kIdFirmwareCount), "0");
  EXPECT_EQ(dlg_.ItemText(kIdFontCount), "0");
}

TEST_F(DialogWindowTest, RunningJobLocksTheJobButtonsAndExitOnly) {
  dlg_.Start();
  // The start leaves this button disabled because no file is chosen. Enabling it by hand makes the
  // running job the only reason for it to be locked, and lets it come back once the job ends.
  dlg_.Item(kIdPrinterFw).enabled = true;
  dlg_.SetJobRunning(true);
  for (int id : {kIdFileOpen, kIdPrinterFw, kIdExtFont, kIdWirelessFw, kIdResetCounters,
                 kIdPatternPrint, kIdOk}) {
    EXPECT_FALSE(dlg_.EnabledOnScreen(id)) << id;
  }
  EXPECT_TRUE(dlg_.EnabledOnScreen(kIdPort));
  dlg_.SetJobRunning(false);
  EXPECT_TRUE(dlg_.EnabledOnScreen(kIdPrinterFw));
  EXPECT_FALSE(dlg_.EnabledOnScreen(kIdWirelessFw));  // the model still decides
}

}  // namespace
