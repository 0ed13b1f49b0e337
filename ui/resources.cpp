/*
 * Keeps the rows of three dialogs in constant tables and converts their dialog units to pixels.
 * Each table joins a caption, client size and font to a span over its row array, and callers
 * receive a reference to it. A layout first measures its font, takes the average width from
 * AverageCharWidth, then passes those base units to the two Dlu functions. Row order matters
 * beyond tabbing, because DialogLayout::Apply pairs rows with child windows by position.
 */
#include "ui/resources.h"

#include "engine/window_host.h"

#include <array>

namespace {

using enum ItemKind;

// Row flags are positional after the rectangle: enabled, visible, multiLine, centred,
// defaultButton. A row may stop early, and the flags it leaves out keep the defaults of
// DlgItemTemplate.
constexpr bool kOn = true;
constexpr bool kOff = false;

// Dialog 102, in tab order. The counters, their labels, the counter reset, the pattern print and
// its check box start visible here; the start-up hides them.
constexpr std::array kMainItems{
    DlgItemTemplate{kIdPort, DropList, "", {56, 79, 60, 157}},
    DlgItemTemplate{kIdBaud, DropList, "", {56, 93, 60, 59}, kOff},
    DlgItemTemplate{kIdIpAddress, IpAddress, "", {25, 108, 91, 13}, kOff},
    DlgItemTemplate{kIdFileOpen, Button, "FILE OPEN", {2, 49, 54, 26}, kOn, kOn, kOn},
    DlgItemTemplate{kIdPrinterFw, Button, "Printer F/W", {125, 12, 76, 22}, kOff, kOn, kOn},
    DlgItemTemplate{kIdExtFont, Button, "Ext' Font", {125, 58, 76, 21}},
    DlgItemTemplate{kIdWirelessFw, Button, "Wireless F/W", {125, 35, 76, 22}, kOff, kOn, kOn, kOn},
    DlgItemTemplate{kIdFilePath, Edit, "", {2, 127, 204, 12}, kOff, kOn, kOn},
    DlgItemTemplate{kIdFirmwareCount, Edit, "", {59, 157, 33, 15}, kOn, kOn, kOff, kOn},
    DlgItemTemplate{kIdFirmwareCountLabel, Label, "펌웨어 다운로드", {5, 161, 49, 8}},
    DlgItemTemplate{kIdFontCountLabel, Label, "폰트 다운로드", {6, 181, 41, 8}},
    DlgItemTemplate{kIdFontCount, Edit, "", {59, 177, 33, 15}, kOn, kOn, kOff, kOn},
    DlgItemTemplate{kIdResetCounters, Button, "초기화", {98, 153, 40, 39}, kOn, kOn, kOn},
    DlgItemTemplate{kIdPatternPrint, Button, "패턴인쇄", {163, 153, 40, 39}, kOn, kOn, kOn},
    DlgItemTemplate{kIdSelf, CheckBox, "셀프", {140, 169, 22, 10}},
    DlgItemTemplate{kIdStatic, Label, "Port.           ", {5, 82, 44, 8}},
    DlgItemTemplate{kIdFlow, DropList, "", {55, 163, 50, 59}, kOff, kOff},
    DlgItemTemplate{kIdBaudLabel, Label, "BaudRate.   ", {5, 95, 47, 8}},
    DlgItemTemplate{kIdFlowLabel, Label, "Flow Control", {3, 167, 45, 8}, kOn, kOff},
    DlgItemTemplate{kIdIpLabel, Label, "IP.", {6, 110, 10, 8}},
    DlgItemTemplate{kIdOk, Button, "EXIT", {63, 49, 54, 26}},
    DlgItemTemplate{kIdLogo, Picture, "", {2, 5, 115, 40}},
    DlgItemTemplate{kIdPortGroup, GroupBox, "", {2, 73, 117, 53}},
    DlgItemTemplate{kIdStatic, GroupBox, "Download", {120, 2, 86, 81}},
    DlgItemTemplate{kIdStatic, Label, "BIG5, GB2312          Korean, Kanji", {126, 98, 72, 29}},
    DlgItemTemplate{kIdStatic, GroupBox, "Ext' Font", {120, 85, 86, 41}},
    DlgItemTemplate{kIdSerialInfo, Edit, "", {2, 139, 204, 12}, kOff, kOff},
};

constexpr std::array kProgressItems{
    DlgItemTemplate{kIdProgress, Progress, "", {1, 8, 91, 10}},
};

// The four flags before the last only restate defaults, so that the fifth can make this the
// default button.
constexpr std::array kAboutItems{
    DlgItemTemplate{kIdOk, Button, "확인", {198, 155, 50, 14}, kOn, kOn, kOff, kOff, kOn},
    DlgItemTemplate{kIdCancel, Button, "취소", {252, 155, 50, 14}},
};

// The span does not own its rows, so the arrays need static storage to outlive every user of the
// table.
const DlgTemplate kMain{102, kApplicationTitle, 209, 197, {"Tahoma", 12, 700}, kMainItems};
const DlgTemplate kProgress{132,           "Download", 93, 23, {"Microsoft Sans Serif", 14, 400},
                            kProgressItems};
const DlgTemplate kAbout{136, "Dialog", 309, 176, {"MS Shell Dlg", 8, 400}, kAboutItems};

// Rounds halves away from zero. Integer division truncates towards zero, so half the denominator
// is added or subtracted by the product's sign: 3 * 7 / 4 gives (21 + 2) / 4 = 5. The 64-bit
// product cannot overflow; the denominator must be positive.
int MulDivRounded(int value, int numerator, int denominator) {
  const int64_t product = static_cast<int64_t>(value) * numerator;
  const int64_t half = denominator / 2;
  return static_cast<int>(product >= 0 ? (product + half) / denominator
                                       : (product - half) / denominator);
}

}  // namespace

const DlgTemplate& MainDialogTemplate() {
  return kMain;
}

const DlgTemplate& ProgressDialogTemplate() {
  return kProgress;
}

const DlgTemplate& AboutDialogTemplate() {
  return kAbout;
}

int DluToPixelsX(int dlu, DialogBaseUnits base) {
  return MulDivRounded(dlu, base.x, 4);
}

int DluToPixelsY(int dlu, DialogBaseUnits base) {
  return MulDivRounded(dlu, base.y, 8);
}

// The first division gives the width per pair of letters; adding 1 before halving rounds an odd
// pair width up.
int AverageCharWidth(int alphabetWidth) {
  return (alphabetWidth / 26 + 1) / 2;
}
