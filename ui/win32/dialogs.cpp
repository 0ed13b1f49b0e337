#include "ui/win32/dialogs.h"

#include <commctrl.h>

#include <vector>

#include "engine/window_host.h"
#include "ui/resources.h"
#include "ui/win32/dialog_template.h"
#include "util/wide_text_win32.h"

namespace {

// The About box's template holds only the buttons; the name and the notes take the space above
// them, at the same margins, in the box's own dialog units.
constexpr DluRect kNameRect{7, 7, 295, 10};
constexpr DluRect kNoticeRect{7, 20, 295, 128};

RECT PixelsOf(HWND dialog, const DluRect& rect) {
  RECT pixels{rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
  MapDialogRect(dialog, &pixels);
  return pixels;
}

HWND AddChild(HWND dialog, const wchar_t* className, const wchar_t* text, DWORD style, int id,
              const RECT& place, HFONT font) {
  HWND child = CreateWindowExW(
      0, className, text, WS_CHILD | WS_VISIBLE | style, place.left, place.top,
      place.right - place.left, place.bottom - place.top, dialog,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
      reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE)), nullptr);
  SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return child;
}

// The line under the bar has the thin strip the template leaves there: its font is made to fit it
// rather than the window grown.
INT_PTR CALLBACK ProgressProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) {
    RECT bar{};
    GetWindowRect(GetDlgItem(dialog, kIdProgress), &bar);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&bar), 2);
    RECT client{};
    GetClientRect(dialog, &client);
    const RECT line{bar.left, bar.bottom, bar.right, client.bottom};
    HFONT font = CreateFontW(-(line.bottom - line.top - 1), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH, L"Microsoft Sans Serif");
    SetPropW(dialog, L"font", font);
    AddChild(dialog, WC_STATICW, L"", SS_CENTER | SS_NOPREFIX, kIdProgressText, line, font);
    return TRUE;
  }
  if (message == WM_DESTROY) {
    if (HANDLE font = RemovePropW(dialog, L"font")) DeleteObject(font);
  }
  return FALSE;
}

INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto instance = reinterpret_cast<HINSTANCE>(lParam);
      const auto font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
      AddChild(dialog, WC_STATICW, WideText(kApplicationTitle).c_str(), SS_LEFT | SS_NOPREFIX, -1,
               PixelsOf(dialog, kNameRect), font);
      HWND notice = AddChild(dialog, WC_EDITW, NoticeText(instance).c_str(),
                             WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                             -1, PixelsOf(dialog, kNoticeRect), font);
      SendMessageW(notice, EM_SETSEL, 0, 0);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

}  // namespace

std::wstring NoticeText(HINSTANCE instance) {
  HRSRC found = FindResourceW(instance, kNoticeResource, MAKEINTRESOURCEW(10));  // RT_RCDATA
  HGLOBAL loaded = found != nullptr ? LoadResource(instance, found) : nullptr;
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (bytes == nullptr) return {};
  const std::wstring text =
      WideText(std::string_view(static_cast<const char*>(bytes), SizeofResource(instance, found)));
  std::wstring lines;
  for (wchar_t unit : text) {
    if (unit == L'\n' && (lines.empty() || lines.back() != L'\r')) lines += L'\r';
    lines += unit;
  }
  return lines;
}

HWND CreateProgressDialog(HINSTANCE instance) {
  const std::vector<uint16_t> words =
      BuildDialogTemplate(ProgressDialogTemplate(), ProgressDialogStyle());
  return CreateDialogIndirectParamW(instance, reinterpret_cast<LPCDLGTEMPLATEW>(words.data()),
                                    nullptr, ProgressProc, 0);
}

void SetProgressText(HWND progress, const std::string& text) {
  SetDlgItemTextW(progress, kIdProgressText, WideText(text).c_str());
}

void RunAboutBox(HINSTANCE instance, HWND owner) {
  const std::vector<uint16_t> words =
      BuildDialogTemplate(AboutDialogTemplate(), AboutDialogStyle());
  DialogBoxIndirectParamW(instance, reinterpret_cast<LPCDLGTEMPLATEW>(words.data()), owner,
                          AboutProc, reinterpret_cast<LPARAM>(instance));
}
