#include "ui/win32/dialog_layout.h"

#include <string>
#include <string_view>

#include "util/wide_text_win32.h"

UINT WindowDpi(HWND window) {
  // Looked up rather than linked: Windows 10 before 1607 has no such call.
  using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowCall>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (getDpiForWindow != nullptr) {
    if (const UINT dpi = getDpiForWindow(window); dpi != 0) return dpi;
  }
  const HDC dc = GetDC(window);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(window, dc);
  return dpi > 0 ? static_cast<UINT>(dpi) : kDesignDpi;
}

void KeepDpiChangesToItself(HWND dialog) {
  // DDC_DISABLE_ALL; looked up, as earlier systems have no such call.
  using SetBehaviourCall = BOOL(WINAPI*)(HWND, int, int);
  static const auto setBehaviour = reinterpret_cast<SetBehaviourCall>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetDialogDpiChangeBehavior")));
  constexpr int kDisableAll = 1;
  if (setBehaviour != nullptr) setBehaviour(dialog, kDisableAll, kDisableAll);
}

int DpiScaled(int pixels, UINT dpi) {
  return MulDiv(pixels, static_cast<int>(dpi), kDesignDpi);
}

DialogLayout::~DialogLayout() {
  if (font_ != nullptr) DeleteObject(font_);
}

SIZE DialogLayout::Apply(HWND dialog, UINT dpi) {
  // The font as the dialog manager makes a template's: its points at the DPI, rounded.
  LOGFONTW logFont{};
  logFont.lfHeight = -MulDiv(table_.font.points, static_cast<int>(dpi), 72);
  logFont.lfWeight = table_.font.weight;
  logFont.lfCharSet = DEFAULT_CHARSET;
  const std::wstring face = WideText(table_.font.face);
  lstrcpynW(logFont.lfFaceName, face.c_str(), LF_FACESIZE);
  const HFONT font = CreateFontIndirectW(&logFont);
  if (font == nullptr) return {};

  // The base units as the dialog manager takes them: the average width of the alphabet and the
  // height of the font.
  const HDC dc = GetDC(dialog);
  const HGDIOBJ before = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  constexpr std::wstring_view kAlphabet = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE alphabet{};
  GetTextExtentPoint32W(dc, kAlphabet.data(), static_cast<int>(kAlphabet.size()), &alphabet);
  SelectObject(dc, before);
  ReleaseDC(dialog, dc);

  const HFONT previous = font_;
  font_ = font;
  dpi_ = dpi;
  base_ = {AverageCharWidth(alphabet.cx), metrics.tmHeight};
  // A label no code addresses has no id of its own: the controls are matched in creation order,
  // which is the table's.
  HWND child = GetWindow(dialog, GW_CHILD);
  for (const DlgItemTemplate& item : table_.items) {
    if (child == nullptr) break;
    const RECT place = Pixels(item.rect);
    SetWindowPos(child, nullptr, place.left, place.top, place.right - place.left,
                 place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // The IP address control keeps a font it is given as its own and deletes it when it goes
    // (Wine's does): its fields are the dialog's to give a font to (IpFields).
    if (item.kind != ItemKind::IpAddress)
      SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    child = GetWindow(child, GW_HWNDNEXT);
  }
  if (previous != nullptr) DeleteObject(previous);
  InvalidateRect(dialog, nullptr, TRUE);
  const RECT size = Pixels({0, 0, table_.width, table_.height});
  return {size.right, size.bottom};
}

RECT DialogLayout::Pixels(const DluRect& rect) const {
  // The dialog manager converts the place and the size each on its own.
  const int left = DluToPixelsX(rect.x, base_);
  const int top = DluToPixelsY(rect.y, base_);
  return {left, top, left + DluToPixelsX(rect.width, base_),
          top + DluToPixelsY(rect.height, base_)};
}

void SetClientSize(HWND window, POINT at, SIZE client) {
  RECT frame{};
  GetWindowRect(window, &frame);
  RECT inner{};
  GetClientRect(window, &inner);
  const int frameWidth = (frame.right - frame.left) - inner.right;
  const int frameHeight = (frame.bottom - frame.top) - inner.bottom;
  SetWindowPos(window, nullptr, at.x, at.y, client.cx + frameWidth, client.cy + frameHeight,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

POINT TakeSuggestedRect(HWND window, LPARAM suggested) {
  const auto& rect = *reinterpret_cast<const RECT*>(suggested);
  SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  return {rect.left, rect.top};
}
