#include "ui/win32/main_dialog.h"

#include <commctrl.h>

#include <string>
#include <utility>

#include "ui/win32/dialog_template.h"
#include "util/wide_text_win32.h"

namespace {

// The start-up cuts this many pixels (at 100 %) off the window's height; the controls below the
// cut are the hidden ones.
constexpr int kHeightCut = 100;
// The IP address control draws a sunken edge of two lines inside its box.
constexpr int kIpEdge = 2;

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

void SetTextIfChanged(HWND window, const std::string& text) {
  const std::wstring wide = WideText(text);
  if (WindowText(window) != wide) SetWindowTextW(window, wide.c_str());
}

void SyncCombo(HWND combo, const ComboBox& model) {
  bool same = SendMessageW(combo, CB_GETCOUNT, 0, 0) == model.GetCount();
  for (int i = 0; same && i < model.GetCount(); ++i) {
    const auto length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    std::wstring item(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i),
                 reinterpret_cast<LPARAM>(item.data()));
    item.resize(static_cast<size_t>(length));
    same = item == WideText(model.items[static_cast<size_t>(i)]);
  }
  if (!same) {
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (const std::string& item : model.items) {
      SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideText(item).c_str()));
    }
  }
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(model.GetCurSel()), 0);
}

// The combo box of an id, with the model the dialog keeps for it, or nullptr for other ids.
ComboBox* ComboModel(WindowModel& dlg, int id) {
  switch (id) {
    case kIdPort:
      return &dlg.PortList();
    case kIdBaud:
      return &dlg.BaudList();
    case kIdFlow:
      return &dlg.FlowList();
    default:
      return nullptr;
  }
}

INT_PTR MessageResult(HWND window, LRESULT result) {
  SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
  return TRUE;
}

RECT PlaceInParent(HWND child) {
  RECT place{};
  GetWindowRect(child, &place);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

// The IP address control draws the dots between its fields in whatever font its painting finds
// selected, the system font where nobody chose one; it is given the dialog's, which its fields
// have, so that the dots sit on the digits' line.
LRESULT CALLBACK IpAddressPaint(HWND control, UINT message, WPARAM wParam, LPARAM lParam,
                                UINT_PTR id, DWORD_PTR layout) {
  if (message == WM_PAINT && wParam == 0) {
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(control, &paint);
    const HGDIOBJ before = SelectObject(dc, reinterpret_cast<const DialogLayout*>(layout)->font());
    DefSubclassProc(control, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    SelectObject(dc, before);
    EndPaint(control, &paint);
    return 0;
  }
  if (message == WM_NCDESTROY) RemoveWindowSubclass(control, IpAddressPaint, id);
  return DefSubclassProc(control, message, wParam, lParam);
}

}  // namespace

MainDialog::MainDialog(WindowModel& dlg, Win32WindowHost& host, std::function<void()> afterStart)
    : dlg_(dlg),
      host_(host),
      afterStart_(std::move(afterStart)),
      runner_(
          dlg, [this](std::function<void()> call) { PostToGuiThread(jobEndsTo_, std::move(call)); },
          [this] { Sync(); }) {
  icon_ = static_cast<HICON>(LoadImageW(host_.instance(), MAKEINTRESOURCEW(kIconResource),
                                        IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

MainDialog::~MainDialog() {
  WaitForJob();
  if (window_ != nullptr) DestroyWindow(window_);
  if (logo_ != nullptr) DeleteObject(logo_);
}

void MainDialog::RunModal() {
  modal_ = true;
  const std::vector<uint16_t> words = BuildDialogTemplate(MainDialogTemplate(), MainDialogStyle());
  DialogBoxIndirectParamW(host_.instance(), reinterpret_cast<LPCDLGTEMPLATEW>(words.data()),
                          nullptr, Procedure, reinterpret_cast<LPARAM>(this));
}

HWND MainDialog::Create() {
  modal_ = false;
  const std::vector<uint16_t> words = BuildDialogTemplate(MainDialogTemplate(), MainDialogStyle());
  return CreateDialogIndirectParamW(host_.instance(),
                                    reinterpret_cast<LPCDLGTEMPLATEW>(words.data()), nullptr,
                                    Procedure, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK MainDialog::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<MainDialog*>(lParam);
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    self->window_ = window;
  }
  auto* self = reinterpret_cast<MainDialog*>(GetWindowLongPtrW(window, DWLP_USER));
  if (self == nullptr) return FALSE;
  const INT_PTR handled = self->Handle(message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    self->window_ = nullptr;
    self->host_.SetOwner(nullptr);
  }
  return handled;
}

INT_PTR MainDialog::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  if (ServeGuiThreadCall(message, lParam)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      // False after a failed device registration: the dialog manager then sets no focus.
      return InitDialog() ? TRUE : FALSE;
    case WM_COMMAND:
      Command(LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == kAboutMenuId) {
        host_.ShowAbout();
        return TRUE;
      }
      if ((wParam & 0xFFF0) == kServiceMenuId) {
        const HMENU menu = GetSystemMenu(window_, FALSE);
        ShowServiceStrip((GetMenuState(menu, kServiceMenuId, MF_BYCOMMAND) & MF_CHECKED) == 0);
        return TRUE;
      }
      return FALSE;
    case WM_PAINT:
      if (!IsIconic(window_)) return FALSE;
      PaintMinimised();
      return TRUE;
    case WM_QUERYDRAGICON:
      return reinterpret_cast<INT_PTR>(icon_);
    case WM_ERASEBKGND: {
      // The dialog's own brush is the null brush, so the face colour is painted here, as the
      // dialog class the window was written for paints it.
      RECT client{};
      GetClientRect(window_, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, GetSysColorBrush(COLOR_BTNFACE));
      return MessageResult(window_, 1);
    }
    case WM_CTLCOLORDLG:
      return reinterpret_cast<INT_PTR>(GetStockObject(NULL_BRUSH));
    case WM_CTLCOLORSTATIC: {
      const auto dc = reinterpret_cast<HDC>(wParam);
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      // A read-only or disabled edit asks as a static control does; with the null brush the part
      // of it without text would keep what it showed before, an older path among them.
      wchar_t className[16] = {};
      GetClassNameW(reinterpret_cast<HWND>(lParam), className, 16);
      if (lstrcmpiW(className, WC_EDITW) == 0)
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
      SetTextColor(dc, RGB(0, 0, 0));
      SetBkMode(dc, OPAQUE);
      return reinterpret_cast<INT_PTR>(GetStockObject(NULL_BRUSH));
    }
    case WM_SETCURSOR:
      if (!host_.Waiting()) return FALSE;
      SetCursor(LoadCursorW(nullptr, IDC_WAIT));
      return MessageResult(window_, TRUE);
    case WM_CLOSE:
      Close(IDCANCEL);
      return TRUE;
    case WM_DPICHANGED:
      // The window moved to a monitor of another DPI, or that monitor's scale changed.
      LayOut(HIWORD(wParam), TakeSuggestedRect(window_, lParam));
      DrawLogoStretched();
      return MessageResult(window_, 0);
    default:
      return FALSE;
  }
}

bool MainDialog::InitDialog() {
  host_.SetOwner(window_);
  jobEndsTo_ = window_;
  const HMENU menu = GetSystemMenu(window_, FALSE);
  if (menu != nullptr && !kAboutMenuText.empty()) {
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kAboutMenuId, WideText(kAboutMenuText).c_str());
  }
  SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
  SetWindowSubclass(Item(kIdIpAddress), IpAddressPaint, 0, reinterpret_cast<DWORD_PTR>(&layout_));
  RECT frame{};
  GetWindowRect(window_, &frame);
  const bool registered = dlg_.Start();
  if (menu != nullptr) {
    AppendMenuW(menu, MF_STRING, kServiceMenuId, WideText(dlg_.ServiceStripMenuText()).c_str());
  }
  // The dialog manager laid the window out for the system's DPI; its monitor's may differ.
  KeepDpiChangesToItself(window_);
  LayOut(WindowDpi(window_), {frame.left, frame.top});
  Sync();
  DrawLogoStretched();
  // Once the window is up, after the messages that show it.
  if (afterStart_) PostToGuiThread(window_, afterStart_);
  return registered;
}

void MainDialog::LayOut(UINT dpi, POINT at) {
  const SIZE client = layout_.Apply(window_, dpi);
  templateHeight_ = client.cy;
  heightCut_ = DpiScaled(kHeightCut, dpi);
  SetClientSize(window_, at, {client.cx, stripShown_ ? client.cy : client.cy - heightCut_});
  FitAboveTheCut(client.cy - heightCut_);
  CentreCounterDigits();
  FitIpAddress();
  ScaleLogo();
}

void MainDialog::FitAboveTheCut(int cutLine) {
  for (HWND child = GetWindow(window_, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    const RECT place = PlaceInParent(child);
    if (place.top < cutLine && place.bottom > cutLine) {
      SetWindowPos(child, nullptr, 0, 0, place.right - place.left, cutLine - place.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
}

void MainDialog::CentreCounterDigits() {
  // A one-line edit writes at the top of its box; the counters are multi-line edits
  // (ItemClassOf), whose line can be put in the middle. The edit puts it back at the top when its
  // size or font changes, so this follows every layout.
  for (int id : {kIdFirmwareCount, kIdFontCount}) {
    const HWND counter = Item(id);
    RECT box{};
    GetClientRect(counter, &box);
    const int top = (box.bottom - layout_.LineHeight()) / 2;
    RECT line{box.left, top, box.right, top + layout_.LineHeight()};
    SendMessageW(counter, EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&line));
  }
}

void MainDialog::FitIpAddress() {
  // The control draws its dots at the bottom of its box and leaves its four fields where it made
  // them, as high as the box: so the box is made as high as one line of the dialog's font and its
  // edge, in the middle of the table's place, as a closed list is, and the fields are laid on
  // that line with the dialog's font, a quarter of the box each and the dot between two.
  const HWND address = Item(kIdIpAddress);
  const RECT place = PlaceInParent(address);
  const int height = layout_.LineHeight() + 2 * kIpEdge;
  SetWindowPos(address, nullptr, place.left, place.top + (place.bottom - place.top - height) / 2,
               place.right - place.left, height, SWP_NOZORDER | SWP_NOACTIVATE);
  RECT box{};
  GetClientRect(address, &box);
  const int quarter = box.right / 4;
  const int gap = DpiScaled(3, layout_.dpi());
  int field = 0;
  for (HWND edit = GetWindow(address, GW_CHILD); edit != nullptr && field < 4;
       edit = GetWindow(edit, GW_HWNDNEXT), ++field) {
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(layout_.font()), FALSE);
    SetWindowPos(edit, nullptr, field * quarter + gap, kIpEdge, quarter - 2 * gap,
                 layout_.LineHeight(), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  InvalidateRect(address, nullptr, TRUE);
}

void MainDialog::ScaleLogo() {
  if (layout_.dpi() == kDesignDpi && logo_ == nullptr) return;
  const auto bitmap = static_cast<HBITMAP>(
      LoadImageW(host_.instance(), MAKEINTRESOURCEW(dlg_.Logo().bitmap), IMAGE_BITMAP, 0, 0, 0));
  if (bitmap == nullptr) return;
  BITMAP size{};
  GetObjectW(bitmap, sizeof size, &size);
  DeleteObject(bitmap);
  const auto scaled = static_cast<HBITMAP>(LoadImageW(
      host_.instance(), MAKEINTRESOURCEW(dlg_.Logo().bitmap), IMAGE_BITMAP,
      DpiScaled(size.bmWidth, layout_.dpi()), DpiScaled(size.bmHeight, layout_.dpi()), 0));
  if (scaled == nullptr) return;
  SendMessageW(Item(kIdLogo), STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(scaled));
  if (logo_ != nullptr) DeleteObject(logo_);
  logo_ = scaled;
}

void MainDialog::DrawLogoStretched() {
  const HWND logo = Item(kIdLogo);
  const auto bitmap =
      static_cast<HBITMAP>(LoadImageW(host_.instance(), MAKEINTRESOURCEW(dlg_.Logo().bitmap),
                                      IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (logo == nullptr || bitmap == nullptr) return;
  BITMAP size{};
  GetObjectW(bitmap, sizeof size, &size);
  RECT client{};
  GetClientRect(logo, &client);
  const HDC dc = GetDC(logo);
  const HDC source = CreateCompatibleDC(dc);
  const HGDIOBJ before = SelectObject(source, bitmap);
  SetStretchBltMode(dc, HALFTONE);
  SetBrushOrgEx(dc, 0, 0, nullptr);
  StretchBlt(dc, 0, 0, client.right, client.bottom, source, 0, 0, size.bmWidth, size.bmHeight,
             SRCCOPY);
  SelectObject(source, before);
  DeleteDC(source);
  ReleaseDC(logo, dc);
  DeleteObject(bitmap);
}

void MainDialog::ShowServiceStrip(bool show) {
  // The menu item's mark is the operator's choice, at once; the strip and the window's height
  // follow together, as the strip's models do, once no job runs.
  CheckMenuItem(GetSystemMenu(window_, FALSE), kServiceMenuId,
                MF_BYCOMMAND | (show ? MF_CHECKED : MF_UNCHECKED));
  Input([this, show] {
    stripShown_ = show;
    RECT frame{};
    GetWindowRect(window_, &frame);
    RECT client{};
    GetClientRect(window_, &client);
    SetClientSize(window_, {frame.left, frame.top},
                  {client.right, show ? templateHeight_ : templateHeight_ - heightCut_});
    dlg_.ShowServiceStrip(show);
    Sync();
  });
}

void MainDialog::Sync() {
  if (window_ == nullptr) return;
  syncing_ = true;
  for (const DlgItemTemplate& item : MainDialogTemplate().items) {
    if (item.id == kIdStatic) continue;
    const HWND control = Item(item.id);
    EnableWindow(control, dlg_.EnabledOnScreen(item.id) ? TRUE : FALSE);
    const bool visible = dlg_.Item(item.id).visible;
    if (((GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0) != visible)
      ShowWindow(control, visible ? SW_SHOWNA : SW_HIDE);
    if (dlg_.HasText(item.id)) SetTextIfChanged(control, dlg_.ItemText(item.id));
  }
  for (int id : {kIdPort, kIdBaud, kIdFlow}) SyncCombo(Item(id), *ComboModel(dlg_, id));
  const HWND ip = Item(kIdIpAddress);
  DWORD shown = 0;
  SendMessageW(ip, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&shown));
  if (GetFocus() == nullptr || !IsChild(ip, GetFocus())) {
    if (shown != dlg_.Address().address)
      SendMessageW(ip, IPM_SETADDRESS, 0, static_cast<LPARAM>(dlg_.Address().address));
  }
  CheckDlgButton(window_, kIdSelf, dlg_.SelfTest().checked ? BST_CHECKED : BST_UNCHECKED);
  syncing_ = false;
}

void MainDialog::Command(int id, int code) {
  if (syncing_) return;
  if (ComboBox* model = ComboModel(dlg_, id)) {
    if (code != CBN_SELCHANGE) return;
    const auto index = static_cast<int>(SendMessageW(Item(id), CB_GETCURSEL, 0, 0));
    Input([this, model, id, index] {
      model->SetCurSel(index);
      if (id == kIdPort) dlg_.PortSelectionChanged();
      Sync();
    });
    return;
  }
  switch (id) {
    case kIdIpAddress: {
      // A partly typed address leaves the last whole one in force, as the jobs read a whole one.
      DWORD address = 0;
      if (code != EN_CHANGE ||
          SendMessageW(Item(id), IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address)) != 4)
        return;
      Input([this, address] { dlg_.Address().address = address; });
      return;
    }
    case kIdFirmwareCount:
    case kIdFontCount:
      if (code != EN_CHANGE) return;
      Input([this, id, count = Utf8Text(WindowText(Item(id)))] { dlg_.SetItemText(id, count); });
      return;
    case kIdSelf:
      if (code != BN_CLICKED) return;
      Input([this, checked = IsDlgButtonChecked(window_, kIdSelf) == BST_CHECKED] {
        dlg_.SelfTest().checked = checked;
      });
      return;
    default:
      break;
  }
  if (code != BN_CLICKED) return;
  switch (id) {
    // FILE OPEN's own dialog is modal and its file is read at once; the reset is immediate.
    case kIdFileOpen:
      Run([this] { dlg_.OpenFile(); });
      break;
    case kIdResetCounters:
      Run([this] { dlg_.ResetCounters(); });
      break;
    case kIdPrinterFw:
      StartJob([this] { dlg_.DownloadFirmware(); });
      break;
    case kIdExtFont:
      StartJob([this] { dlg_.DownloadFont(); });
      break;
    case kIdWirelessFw:
      StartJob([this] { dlg_.DownloadWirelessFirmware(); });
      break;
    case kIdPatternPrint:
      StartJob([this] { dlg_.PrintPattern(); });
      break;
    case IDOK:
      if (JobRunning()) return;
      dlg_.UpdateData(true);
      Close(IDOK);
      break;
    case IDCANCEL:
      Close(IDCANCEL);
      break;
    default:
      break;
  }
}

bool MainDialog::Run(std::function<void()> job) {
  return runner_.Run(std::move(job));
}

bool MainDialog::StartJob(std::function<void()> job) {
  return runner_.Start(std::move(job));
}

void MainDialog::WaitForJob() {
  while (runner_.Running()) {
    // Without the window the job's end cannot be posted: it ends here.
    if (window_ == nullptr) {
      runner_.Finish();
      return;
    }
    MSG message;
    if (GetMessageW(&message, nullptr, 0, 0) <= 0) break;
    if (IsDialogMessageW(window_, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void MainDialog::Input(std::function<void()> apply) {
  runner_.Input(std::move(apply));
}

void MainDialog::Close(int result) {
  // Closing the window under a running job would pull the dialog from under it.
  if (JobRunning()) return;
  if (modal_) {
    EndDialog(window_, result);
  } else {
    DestroyWindow(window_);
  }
}

void MainDialog::PaintMinimised() {
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(window_, &paint);
  SendMessageW(window_, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  RECT client{};
  GetClientRect(window_, &client);
  const int x = (client.right - GetSystemMetrics(SM_CXICON) + 1) / 2;
  const int y = (client.bottom - GetSystemMetrics(SM_CYICON) + 1) / 2;
  DrawIcon(dc, x, y, icon_);
  EndPaint(window_, &paint);
}
