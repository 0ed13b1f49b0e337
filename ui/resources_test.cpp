/*
 * Checks the unit conversion against worked pixel values and the main table against the control
 * ids. The conversion cases need no window or font, since the base units are given directly. The
 * table checks catch a row that was dropped, doubled or given another id.
 */
#include "ui/resources.h"

#include <gtest/gtest.h>

namespace {

TEST(ResourcesTest, DialogUnitsRoundToTheNearestPixel) {
  const DialogBaseUnits base{7, 16};
  struct Case {
    int dlu;
    int x;
    int y;
  };
  // 209 x 197 is the main window's client area.
  const Case cases[] = {{0, 0, 0}, {1, 2, 2},       {2, 4, 4},
                        {3, 5, 6}, {209, 366, 418}, {197, 345, 394}};
  for (const Case& c : cases) {
    EXPECT_EQ(DluToPixelsX(c.dlu, base), c.x) << c.dlu;
    EXPECT_EQ(DluToPixelsY(c.dlu, base), c.y) << c.dlu;
  }
  // An alphabet 416 pixels wide averages 8: (416 / 26 + 1) / 2.
  EXPECT_EQ(AverageCharWidth(416), 8);
  EXPECT_EQ(AverageCharWidth(390), 8);  // 15 per pair of letters rounds up
  // One pixel less leaves 14 whole pixels per pair, and (14 + 1) / 2 truncates to 7.
  EXPECT_EQ(AverageCharWidth(389), 7);
}

// kIdStatic is left out because several rows share it, and kIdProgress and kIdCancel because their
// rows are in the other dialogs.
TEST(ResourcesTest, EveryAddressedControlHasOneRow) {
  const DlgTemplate& main = MainDialogTemplate();
  for (int id : {kIdOk,
                 kIdPort,
                 kIdBaud,
                 kIdFlow,
                 kIdIpAddress,
                 kIdFileOpen,
                 kIdPrinterFw,
                 kIdExtFont,
                 kIdWirelessFw,
                 kIdResetCounters,
                 kIdPatternPrint,
                 kIdFilePath,
                 kIdFirmwareCount,
                 kIdFontCount,
                 kIdSerialInfo,
                 kIdFirmwareCountLabel,
                 kIdFontCountLabel,
                 kIdSelf,
                 kIdPortGroup,
                 kIdBaudLabel,
                 kIdFlowLabel,
                 kIdIpLabel,
                 kIdLogo}) {
    int rows = 0;
    for (const DlgItemTemplate& item : main.items) rows += item.id == id ? 1 : 0;
    EXPECT_EQ(rows, 1) << id;
  }
  EXPECT_EQ(main.caption, "Vantorn Program 3.02");
  EXPECT_EQ(ProgressDialogTemplate().caption, "Download");
  EXPECT_EQ(AboutDialogTemplate().caption, "Dialog");
}

}  // namespace
