/*
 * Checks the dialog's constructor defaults, its state after start-up, the port configuration its
 * selections lead to and the messages it shows. The fixture gives each test a fresh dialog on a
 * recording host, so no window is needed and the host's records can be inspected afterwards.
 * ConfigAsJobsFillIt feeds the list selections to PortConfigFor for the two configuration tests,
 * which need OnInitDialog first because the lists start empty.
 */
#include "ui/dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/recording_host.h"
#include "testing/scoped_env.h"

namespace {

using testing_support::ScopedEnv;

using ::testing::ElementsAre;

class DialogTest : public ::testing::Test {
 protected:
  // An English system unless a test says otherwise.
  ScopedEnv lcAll_{"LC_ALL", "en_US.UTF-8"};
  // Declared before dlg_, which keeps a reference to it: the host is built first and destroyed
  // last.
  RecordingHost host_;
  CVANTORNDlg dlg_{host_};
};

TEST_F(DialogTest, ConstructorSetsIconAndTextDefaults) {
  EXPECT_EQ(dlg_.m_hIcon, 128);
  EXPECT_EQ(dlg_.m_strIPDefault, "0.0.0.0");
  EXPECT_EQ(dlg_.m_strFilePath, "File Path");
  EXPECT_EQ(dlg_.m_strSerialInfo, "Data Lenght=8,Stop Bit=1,Parity=None,HandShake=DTR/DSR");
  EXPECT_EQ(dlg_.m_stLogo.bitmap, 161);
}

TEST_F(DialogTest, StartUpFillsListsAndLeavesNoFileChosen) {
  // These two values are planted so that the zeros checked below prove a reset by OnInitDialog and
  // not merely untouched defaults.
  dlg_.m_nFirmwareCount = 3;
  dlg_.m_ipAddr.address = 0x01020304;
  dlg_.OnInitDialog();

  EXPECT_THAT(dlg_.m_cbPort.items,
              ElementsAre("COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9",
                          "LPT1", "LPT2", "LPT3", "USB", "TCP/IP"));
  EXPECT_EQ(dlg_.m_cbPort.GetText(), "USB");
  EXPECT_THAT(dlg_.m_cbBaud.items, ElementsAre("9600", "19200", "38400", "57600", "115200"));
  EXPECT_EQ(dlg_.m_cbBaud.GetText(), "115200");
  EXPECT_THAT(dlg_.m_cbFlow.items, ElementsAre("NONE", "DTR/DSR", "XON/OFF"));
  EXPECT_EQ(dlg_.m_cbFlow.GetCurSel(), 1);
  EXPECT_EQ(dlg_.m_ipAddr.GetText(), "0.0.0.0");
  EXPECT_TRUE(dlg_.m_chkSelf.checked);
  EXPECT_EQ(dlg_.m_bKorean, 0);

  EXPECT_EQ(dlg_.m_nFirmwareCount, 0);
  EXPECT_EQ(dlg_.m_nFontCount, 0);
  EXPECT_EQ(dlg_.m_strFilePath, "File Path");
  EXPECT_EQ(dlg_.m_strFileName, "");
  EXPECT_EQ(dlg_.m_nFileModel, 0);
  EXPECT_EQ(dlg_.m_nFmwModel, 0);
  EXPECT_EQ(dlg_.m_nFileKind, 0);
  EXPECT_EQ(dlg_.m_nPrinterModel, 0);
  EXPECT_EQ(dlg_.m_nDownloadMode, 0);
  EXPECT_TRUE(dlg_.m_movedQueues.queues().empty());
  // Holds although start-up has registered four device classes; the host keeps those in
  // registeredDeviceClasses.
  EXPECT_TRUE(host_.calls.empty());
}

TEST_F(DialogTest, StartUpTakesLanguageFromLocale) {
  // Overrides the fixture's English locale. Setting it after the dialog was built is early enough,
  // because the language is read in OnInitDialog.
  ScopedEnv korean{"LC_ALL", "ko_KR.UTF-8"};
  dlg_.OnInitDialog();
  EXPECT_EQ(dlg_.m_bKorean, 1);
}

// The jobs read the baud list's text as a number and pass the flow list's index unchanged.
PortConfig ConfigAsJobsFillIt(const CVANTORNDlg& dlg) {
  // std::stoi throws on empty text, so a baud entry must be selected before this is called.
  return dlg.PortConfigFor(dlg.m_cbPort.GetText(), std::stoi(dlg.m_cbBaud.GetText()),
                           dlg.m_cbFlow.GetCurSel());
}

TEST_F(DialogTest, DefaultsGiveUsbAndSerialAt115200WithXonXoff) {
  dlg_.OnInitDialog();
  EXPECT_EQ(ConfigAsJobsFillIt(dlg_).kind, PortKind::Usb);

  // OnSelchangePort is not needed here: PortConfigFor reads the list's current text, not the
  // enabled states.
  dlg_.m_cbPort.SetCurSel(0);
  const PortConfig serial = ConfigAsJobsFillIt(dlg_);
  EXPECT_EQ(serial.kind, PortKind::Serial);
  EXPECT_STREQ(serial.name, "COM1");
  EXPECT_EQ(serial.baudOrPort, 115200);
  EXPECT_EQ(serial.flowControl, 1);
}

TEST_F(DialogTest, TcpTakesTheAddressControl) {
  dlg_.OnInitDialog();
  dlg_.m_cbPort.SetCurSel(13);
  ASSERT_TRUE(dlg_.m_ipAddr.SetText("127.168.0.10"));
  const PortConfig tcp = ConfigAsJobsFillIt(dlg_);
  EXPECT_EQ(tcp.kind, PortKind::Tcp);
  EXPECT_STREQ(tcp.name, "127.168.0.10");
  // The baud passed in was 115200; for TCP/IP it is replaced by m_nTcpPort.
  EXPECT_EQ(tcp.baudOrPort, 9100);
}

TEST_F(DialogTest, ShowMessagePicksLanguageCaptionAndBox) {
  struct Case {
    int16_t korean;
    MsgId id;
    RecordingHost::Message shown;
  };
  const MsgStyle error{MsgIcon::Stop, MsgButtons::Ok};
  // The captions stay English in both languages. The last row asks for Korean and still expects
  // English text, under the application's title.
  const Case cases[] = {
      {0,
       MsgId::NoFirmwareFile,
       {false, "File Error", "There is no firmware file.", error, MsgAnswer::Ok, {}}},
      {1,
       MsgId::NoFirmwareFile,
       {false, "File Error", "펌웨어 파일 없음.", error, MsgAnswer::Ok, {}}},
      {0,
       MsgId::FirmwareTooLarge,
       {false,
        "Font Size error",
        "Firmware file is not correct.(MAX 512KBYTE)",
        error,
        MsgAnswer::Ok,
        {}}},
      {1,
       MsgId::FirmwareTooLarge,
       {false, "Font Size error", "펌웨어 파일 크기 에러.", error, MsgAnswer::Ok, {}}},
      {1,
       MsgId::FileOpenFailed,
       {true, kApplicationTitle, "File Open Failed.", MsgStyle{}, MsgAnswer::Ok, {}}},
  };
  for (const Case& c : cases) {
    // A new host for each row keeps messages[0] the message of that row.
    RecordingHost host;
    CVANTORNDlg dlg(host);
    // Set directly, without OnInitDialog, so the locale plays no part in these rows.
    dlg.m_bKorean = c.korean;
    EXPECT_EQ(dlg.ShowMessage(c.id), MsgAnswer::Ok);
    // ASSERT ends the test here if nothing was shown, before messages[0] would index an empty
    // list.
    ASSERT_EQ(host.messages.size(), 1u);
    const RecordingHost::Message& shown = host.messages[0];
    EXPECT_EQ(shown.application, c.shown.application);
    EXPECT_EQ(shown.caption, c.shown.caption);
    EXPECT_EQ(shown.text, c.shown.text);
    EXPECT_EQ(shown.style, c.shown.style);
  }
}

}  // namespace
