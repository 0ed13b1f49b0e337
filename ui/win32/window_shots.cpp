// vantorn-window-shots FOLDER: pictures of the Windows window for the README, under Wine on a
// virtual display (scripts/screenshots.sh windows): the main window, the progress window part of
// the way through a transfer, and the About box, as vantorn-program-windows-{main,progress,about}-
// {en,ko}.png, in the system's language, with -150 before .png at 150 %.
#include "util/win32.h"

#include <commctrl.h>

#include <cstdio>
#include <string>

#include "engine/language.h"
#include "engine/progress_text.h"
#include "testing/window_png_win32.h"
#include "ui/win32/dialog_layout.h"
#include "ui/win32/dialog_template.h"
#include "ui/win32/dialogs.h"
#include "ui/win32/main_dialog.h"
#include "ui/win32/win32_window_host.h"
#include "ui/window_model.h"
#include "util/wide_text_win32.h"

namespace {

std::string g_folder;
std::string g_language;
bool g_saved = true;

std::string PicturePath(const char* window) {
  return g_folder + "\\vantorn-program-windows-" + window + "-" + g_language + ".png";
}

// Lets the windows paint what they were just given.
void Settle(WindowHost& host) {
  for (int round = 0; round < 20; ++round) {
    host.PumpMessages();
    Sleep(10);
  }
}

void Save(HWND window, const char* name) {
  const std::string path = PicturePath(name);
  if (!SaveWindowPng(window, path)) {
    (void)std::fprintf(stderr, "vantorn-window-shots: %s could not be written\n", path.c_str());
    g_saved = false;
  }
}

// Runs inside the About box's own message loop: the box is modal.
void CALLBACK SaveAboutBox(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND about = FindWindowW(L"#32770", L"Dialog");
  if (about == nullptr) return;
  KillTimer(nullptr, timer);
  Save(about, "about");
  PostMessageW(about, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

}  // namespace

// wmain: the folder in UTF-16, not in the ANSI code page.
int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    (void)std::fprintf(stderr, "usage: vantorn-window-shots FOLDER\n");
    return 2;
  }
  g_folder = Utf8Text(argv[1]);
  g_language = KoreanFromEnvironment() != 0 ? "ko" : "en";
  if (!InitDialogClasses()) return 1;
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  Win32WindowHost host(instance);
  WindowModel dlg(host);
  MainDialog window(dlg, host);
  if (window.Create() == nullptr) return 1;
  // At another scale than 100 % the pictures' names end with it: -150 at 144 DPI.
  if (const UINT dpi = WindowDpi(window.window()); dpi != kDesignDpi)
    g_language += "-" + std::to_string(DpiScaled(100, dpi));
  Settle(host);
  Save(window.window(), "main");

  // Six blocks of ten sent, a little over half of the bytes, after twelve seconds.
  HWND progress = CreateProgressDialog(instance);
  SendDlgItemMessageW(progress, kIdProgress, PBM_SETRANGE, 0, MAKELPARAM(0, 10));
  SendDlgItemMessageW(progress, kIdProgress, PBM_SETPOS, 6, 0);
  SetProgressText(progress,
                  ProgressPercentAndTimeLeft(196'608, 327'687,
                                             PaceOf(196'608, 327'687, std::chrono::seconds(12))));
  ShowWindow(progress, SW_SHOW);
  Settle(host);
  Save(progress, "progress");
  DestroyWindow(progress);

  SetTimer(nullptr, 0, 200, SaveAboutBox);
  RunAboutBox(instance, window.window());
  return g_saved ? 0 : 1;
}
