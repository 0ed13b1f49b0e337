/*
 * Checks what a window model holds once it is built and what its start-up then sets, with a
 * recording host in place of a real window. Values are put into the model before Start to show
 * that Start overwrites them, and the devices and the locale are set first because Start reads
 * both.
 */
#include "ui/window_model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "testing/recording_host.h"
#include "testing/scoped_env.h"
#include "testing/temp_dir.h"

namespace {

using testing_support::ScopedEnv;

using ::testing::ElementsAre;

class WindowModelTest : public ::testing::Test {
 protected:
  // An English system unless a test says otherwise.
  ScopedEnv lcAll_{"LC_ALL", "en_US.UTF-8"};
  // Declared before the model, which takes it by reference and must not outlive it.
  RecordingHost host_;
  WindowModel dlg_{host_};
};

TEST_F(WindowModelTest, ConstructorSetsIconAndTextDefaults) {
  EXPECT_EQ(kIconResource, 128);
  // Without Start, this exchange copies the constructor's defaults from the state into the two
  // edits.
  dlg_.UpdateData(false);
  EXPECT_EQ(dlg_.ItemText(kIdFilePath), "File Path");
  EXPECT_EQ(dlg_.ItemText(kIdSerialInfo), "Data Lenght=8,Stop Bit=1,Parity=None,HandShake=DTR/DSR");
  EXPECT_EQ(dlg_.Logo().bitmap, 161);
}

TEST_F(WindowModelTest, StartUpFillsListsAndLeavesNoFileChosen) {
  dlg_.SetItemText(kIdFirmwareCount, "3");
  dlg_.Address().address = 0x01020304;
  // The serial ports whose device is there are marked: here COM3 alone.
  testing_support::TempDir dir;
  // An ordinary file holding one byte is enough for the port to count as being there.
  const std::string device = dir / "ttyPRN";
  std::ofstream(device).put('x');
  DeviceVariables devices;
  // All nine ports are named, eight of them with a path that does not exist, so the serial ports
  // of the machine running the test cannot change the marks.
  for (int n = 1; n <= 9; ++n) {
    devices.values["VANTORN_COM" + std::to_string(n)] = n == 3 ? device : dir / "absent";
  }
  dlg_.SetDevices(devices);
  dlg_.Start();

  EXPECT_THAT(dlg_.PortList().items,
              ElementsAre("COM1", "COM2", "COM3 \u2022", "COM4", "COM5", "COM6", "COM7", "COM8",
                          "COM9", "LPT1", "LPT2", "LPT3", "USB", "TCP/IP"));
  EXPECT_EQ(dlg_.PortList().GetText(), "USB");
  EXPECT_EQ(dlg_.SelectedPort(), "USB");
  EXPECT_EQ(dlg_.PortIndex("COM3"), 2);
  // The lookup takes the plain port name; the text with its mark, as the list shows it, finds
  // nothing.
  EXPECT_EQ(dlg_.PortIndex("COM3 \u2022"), -1);
  dlg_.PortList().SetCurSel(2);
  EXPECT_EQ(dlg_.SelectedPort(), "COM3");
  EXPECT_THAT(dlg_.BaudList().items, ElementsAre("9600", "19200", "38400", "57600", "115200"));
  EXPECT_EQ(dlg_.BaudList().GetText(), "115200");
  EXPECT_THAT(dlg_.FlowList().items, ElementsAre("NONE", "DTR/DSR", "XON/OFF"));
  EXPECT_EQ(dlg_.FlowList().GetCurSel(), 1);
  EXPECT_EQ(dlg_.Address().GetText(), "0.0.0.0");
  EXPECT_TRUE(dlg_.SelfTest().checked);
  EXPECT_FALSE(dlg_.Korean());

  EXPECT_EQ(dlg_.ItemText(kIdFirmwareCount), "0");
  EXPECT_EQ(dlg_.ItemText(kIdFontCount), "0");
  EXPECT_EQ(dlg_.ItemText(kIdFilePath), "File Path");
  EXPECT_EQ(dlg_.ChosenModuleText(), "");
  EXPECT_TRUE(host_.calls.empty());
}

TEST_F(WindowModelTest, StartUpTakesLanguageFromLocale) {
  ScopedEnv korean{"LC_ALL", "ko_KR.UTF-8"};
  dlg_.Start();
  EXPECT_TRUE(dlg_.Korean());
}

}  // namespace
