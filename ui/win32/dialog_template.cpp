#include "ui/win32/dialog_template.h"

#include "util/win32.h"

#include <commctrl.h>

#include <string>

#include "ui/window_model.h"
#include "util/wide_text_win32.h"

namespace {

class Words {
 public:
  void Word(uint32_t value) { words_.push_back(static_cast<uint16_t>(value)); }
  void Dword(uint32_t value) {
    Word(value & 0xFFFF);
    Word(value >> 16);
  }
  void Text(std::string_view text) {
    for (wchar_t unit : WideText(text)) Word(static_cast<uint16_t>(unit));
    Word(0);
  }
  // An item starts on a 32-bit boundary of the template.
  void Align() {
    if (words_.size() % 2 != 0) Word(0);
  }
  std::vector<uint16_t> Take() { return std::move(words_); }

 private:
  std::vector<uint16_t> words_;
};

constexpr uint32_t kDialogBase = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

}  // namespace

DialogStyle MainDialogStyle() {
  // The minimise box lets a technician put the window away during a long serial download.
  return {kDialogBase | DS_CENTER | WS_VISIBLE | WS_MINIMIZEBOX,
          WS_EX_APPWINDOW | WS_EX_STATICEDGE};
}

DialogStyle ProgressDialogStyle() {
  return {kDialogBase | DS_CENTER, 0};
}

DialogStyle AboutDialogStyle() {
  return {kDialogBase, 0};
}

bool InitDialogClasses() {
  INITCOMMONCONTROLSEX classes{sizeof classes, 0xFF};
  if (!InitCommonControlsEx(&classes)) return false;
  classes.dwICC = ICC_INTERNET_CLASSES;
  return InitCommonControlsEx(&classes) != FALSE;
}

ItemClass ItemClassOf(const DlgItemTemplate& item) {
  uint32_t style = WS_CHILD;
  if (item.visible) style |= WS_VISIBLE;
  if (!item.enabled) style |= WS_DISABLED;
  switch (item.kind) {
    case ItemKind::DropList:
      return {WC_COMBOBOXW, style | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP};
    case ItemKind::IpAddress:
      return {WC_IPADDRESSW, style | WS_TABSTOP};
    case ItemKind::Button:
      style |= WS_TABSTOP | (item.defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
      if (item.multiLine) style |= BS_MULTILINE;
      if (item.centred) style |= BS_CENTER;
      return {WC_BUTTONW, style};
    case ItemKind::Edit:
      style |= WS_BORDER | WS_TABSTOP | (item.centred ? ES_CENTER : ES_AUTOHSCROLL);
      // A centred edit (a counter) is a multi-line one too: a one-line edit keeps its text at the
      // top of its box, a multi-line edit's line can be put in the middle (EM_SETRECTNP).
      if (item.multiLine || item.centred) style |= ES_MULTILINE;
      return {WC_EDITW, style};
    case ItemKind::Label:
      return {WC_STATICW, style | (item.centred ? SS_CENTER : SS_LEFT)};
    case ItemKind::CheckBox:
      return {WC_BUTTONW, style | BS_AUTOCHECKBOX | WS_TABSTOP};
    case ItemKind::GroupBox:
      return {WC_BUTTONW, style | BS_GROUPBOX};
    case ItemKind::Picture:
      return {WC_STATICW, style | SS_BITMAP | SS_CENTERIMAGE};
    case ItemKind::Progress:
      return {PROGRESS_CLASSW, style | WS_BORDER | PBS_SMOOTH};
  }
  return {WC_STATICW, style};
}

std::vector<uint16_t> BuildDialogTemplate(const DlgTemplate& table, DialogStyle style) {
  Words t;
  t.Word(1);       // the extended template's version
  t.Word(0xFFFF);  // and signature
  t.Dword(0);      // help id
  t.Dword(style.extendedStyle);
  t.Dword(style.style);
  t.Word(static_cast<uint32_t>(table.items.size()));
  for (int value : {0, 0, table.width, table.height}) t.Word(static_cast<uint32_t>(value));
  t.Word(0);  // no menu
  t.Word(0);  // the dialog class
  t.Text(table.caption);
  t.Word(static_cast<uint32_t>(table.font.points));
  t.Word(static_cast<uint32_t>(table.font.weight));
  t.Word(DEFAULT_CHARSET << 8);  // not italic; the character set
  t.Text(table.font.face);
  for (const DlgItemTemplate& item : table.items) {
    t.Align();
    const ItemClass itemClass = ItemClassOf(item);
    t.Dword(0);  // help id
    t.Dword(0);  // extended style
    t.Dword(itemClass.style);
    for (int value : {item.rect.x, item.rect.y, item.rect.width, item.rect.height})
      t.Word(static_cast<uint32_t>(value));
    t.Dword(static_cast<uint32_t>(item.id));
    t.Text(Utf8Text(itemClass.className));
    if (item.kind == ItemKind::Picture) {
      // The picture is the logo bitmap's resource, by number.
      t.Word(0xFFFF);
      t.Word(static_cast<uint32_t>(kLogoBitmap));
    } else {
      t.Text(item.caption);
    }
    t.Word(0);  // no creation data
  }
  return t.Take();
}
