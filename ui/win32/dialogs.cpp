#include "ui/win32/dialogs.h"

#include <commctrl.h>

#include <optional>
#include <vector>

#include "engine/window_host.h"
#include "ui/resources.h"
#include "ui/win32/dialog_layout.h"
#include "ui/win32/dialog_template.h"
#include "util/wide_text_win32.h"

namespace {

// The About box's template holds only the buttons; the name and the notes take the space above
// them, at the same margins, in the box's own dialog units.
constexpr DluRect kNameRect{7, 7, 295, 10};
constexpr DluRect kNoticeRect{7, 20, 295, 128};
constexpr int kIdAboutName = 1100;
constexpr int kIdAboutNotice = 1101;

// Each dialog keeps its layout for its monitor's DPI (ui/win32/dialog_layout.h) and the font it
// made of its own, if any, as properties.
constexpr wchar_t kLayoutProperty[] = L"layout";
constexpr wchar_t kFontProperty[] = L"font";

DialogLayout& LayoutOf(HWND dialog) {
  return *static_cast<DialogLayout*>(GetPropW(dialog, kLayoutProperty));
}

// Lays dialog out from table at its monitor's DPI, which may not be the one the dialog manager
// made it for.
DialogLayout& StartLayout(HWND dialog, const DlgTemplate& table) {
  auto* layout = new DialogLayout(table);
  SetPropW(dialog, kLayoutProperty, layout);
  KeepDpiChangesToItself(dialog);
  RECT frame{};
  GetWindowRect(dialog, &frame);
  SetClientSize(dialog, {frame.left, frame.top}, layout->Apply(dialog, WindowDpi(dialog)));
  return *layout;
}

void EndLayout(HWND dialog) {
  delete static_cast<DialogLayout*>(RemovePropW(dialog, kLayoutProperty));
  if (HANDLE font = RemovePropW(dialog, kFontProperty)) DeleteObject(font);
}

// What every laid-out box does alike: on a DPI change its layout again, then place's own controls;
// at its end the layout let go. nullopt for any other message.
std::optional<INT_PTR> LayoutMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam,
                                     void (*place)(HWND)) {
  switch (message) {
    case WM_DPICHANGED: {
      const POINT at = TakeSuggestedRect(dialog, lParam);
      SetClientSize(dialog, at, LayoutOf(dialog).Apply(dialog, HIWORD(wParam)));
      place(dialog);
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
      return TRUE;
    }
    case WM_DESTROY:
      EndLayout(dialog);
      return FALSE;
    default:
      return std::nullopt;
  }
}

void Place(HWND control, const RECT& place, HFONT font) {
  SetWindowPos(control, nullptr, place.left, place.top, place.right - place.left,
               place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

HWND AddChild(HWND dialog, const wchar_t* className, const wchar_t* text, DWORD style, int id) {
  return CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, dialog,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE)),
                         nullptr);
}

// The line under the bar has the thin strip the template leaves there: its font is made to fit it
// rather than the window grown.
void PlaceProgressLine(HWND dialog) {
  RECT bar{};
  GetWindowRect(GetDlgItem(dialog, kIdProgress), &bar);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&bar), 2);
  RECT client{};
  GetClientRect(dialog, &client);
  const RECT line{bar.left, bar.bottom, bar.right, client.bottom};
  HFONT font = CreateFontW(-(line.bottom - line.top - 1), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                           DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, DEFAULT_PITCH, L"Microsoft Sans Serif");
  Place(GetDlgItem(dialog, kIdProgressText), line, font);
  if (HANDLE before = GetPropW(dialog, kFontProperty)) DeleteObject(before);
  SetPropW(dialog, kFontProperty, font);
}

INT_PTR CALLBACK ProgressProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (const std::optional<INT_PTR> laidOut =
          LayoutMessage(dialog, message, wParam, lParam, PlaceProgressLine)) {
    return *laidOut;
  }
  switch (message) {
    case WM_INITDIALOG:
      StartLayout(dialog, ProgressDialogTemplate());
      AddChild(dialog, WC_STATICW, L"", SS_CENTER | SS_NOPREFIX, kIdProgressText);
      PlaceProgressLine(dialog);
      return TRUE;
    default:
      break;
  }
  return FALSE;
}

void PlaceAboutText(HWND dialog) {
  const DialogLayout& layout = LayoutOf(dialog);
  Place(GetDlgItem(dialog, kIdAboutName), layout.Pixels(kNameRect), layout.font());
  Place(GetDlgItem(dialog, kIdAboutNotice), layout.Pixels(kNoticeRect), layout.font());
}

INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (const std::optional<INT_PTR> laidOut =
          LayoutMessage(dialog, message, wParam, lParam, PlaceAboutText)) {
    return *laidOut;
  }
  switch (message) {
    case WM_INITDIALOG: {
      const auto instance = reinterpret_cast<HINSTANCE>(lParam);
      StartLayout(dialog, AboutDialogTemplate());
      AddChild(dialog, WC_STATICW, WideText(kApplicationTitle).c_str(), SS_LEFT | SS_NOPREFIX,
               kIdAboutName);
      HWND notice = AddChild(dialog, WC_EDITW, NoticeText(instance).c_str(),
                             WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                             kIdAboutNotice);
      PlaceAboutText(dialog);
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
