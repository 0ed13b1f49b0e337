// The dialog resources: the three dialog templates, the About item's text and the control ids.
// The window builds its widgets from these rows, and the dialog's models start from them, so a
// control's caption, place and first state are written down once.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// String 101: the About item of the window menu.
inline constexpr std::string_view kAboutMenuText = "VANTORN 정보(&A)...";

// Control ids of dialog 102. kIdStatic marks the labels and frames no code ever addresses.
enum DlgItemId : int {
  kIdStatic = -1,
  kIdOk = 1,  // EXIT
  kIdPort = 1000,
  kIdBaud = 1002,
  kIdFlow = 1003,
  kIdIpAddress = 1004,
  kIdFileOpen = 1005,
  kIdPrinterFw = 1006,
  kIdExtFont = 1007,
  kIdWirelessFw = 1008,
  kIdResetCounters = 1009,
  kIdPatternPrint = 1010,
  kIdFilePath = 1012,
  kIdFirmwareCount = 1013,
  kIdFontCount = 1014,
  kIdSerialInfo = 1015,
  kIdFirmwareCountLabel = 1016,
  kIdFontCountLabel = 1017,
  kIdSelf = 1018,
  kIdProgress = 1020,
  kIdPortGroup = 1023,
  kIdBaudLabel = 1025,
  kIdFlowLabel = 1026,
  kIdIpLabel = 1029,
  kIdLogo = 1030,
  kIdCancel = 2,
};

enum class ItemKind {
  DropList,
  IpAddress,
  Button,
  Edit,
  Label,
  CheckBox,
  GroupBox,
  Picture,
  Progress
};

// Rectangles are in dialog units: a quarter of the template font's average character width
// across, an eighth of its height down.
struct DluRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct DlgItemTemplate {
  int id = kIdStatic;
  ItemKind kind = ItemKind::Label;
  std::string_view caption;
  DluRect rect;
  bool enabled = true;
  bool visible = true;
  bool multiLine = false;  // buttons and edits that wrap their text
  bool centred = false;    // text centred in its rectangle
  bool defaultButton = false;
};

struct DlgFont {
  std::string_view face;
  int points = 0;
  int weight = 400;
};

struct DlgTemplate {
  int32_t id = 0;
  std::string_view caption;
  int width = 0;  // the client area, in dialog units
  int height = 0;
  DlgFont font;
  std::span<const DlgItemTemplate> items;  // in tab order
};

const DlgTemplate& MainDialogTemplate();      // 102
const DlgTemplate& ProgressDialogTemplate();  // 132
const DlgTemplate& AboutDialogTemplate();     // 136

// The dialog base units of a font: its average character width and its height in pixels.
struct DialogBaseUnits {
  int x = 0;
  int y = 0;
};

// Pixels of dialog units, rounded to the nearest pixel as the dialog manager rounds them.
int DluToPixelsX(int dlu, DialogBaseUnits base);
int DluToPixelsY(int dlu, DialogBaseUnits base);
// The average character width of a font from the width of "A".."Z" "a".."z" set in it, rounded.
int AverageCharWidth(int alphabetWidth);
