/*
 * Carries out a job's calls on the screen: message boxes, wait cursor, file dialog and progress
 * window. Calls that make windows or bring back an answer go through gui_.Run, so their lambdas
 * may capture the caller's locals by reference; progress updates go through gui_.Post and capture
 * by value, because the caller does not wait for them. The state shared between calls (waiting_,
 * progress_, progressForStatus_) is changed only inside these lambdas. progressForStatus_ records
 * whether ShowStatus or ProgressCreate put up the progress window, which decides whether an empty
 * status closes it.
 */
#include "ui/win32/win32_window_host.h"

#include <commctrl.h>
#include <commdlg.h>
#include <dbt.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <utility>

#include "engine/progress_text.h"
#include "ui/resources.h"
#include "ui/win32/dialogs.h"
#include "util/wide_text_win32.h"

namespace {

UINT IconStyle(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::None:
      return 0;
    case MsgIcon::Exclamation:
      return MB_ICONEXCLAMATION;
    case MsgIcon::Stop:
      return MB_ICONSTOP;
    case MsgIcon::Information:
      return MB_ICONINFORMATION;
    case MsgIcon::Question:
      return MB_ICONQUESTION;
  }
  // Reached by a value with no case above: the box then has no icon.
  return 0;
}

// The interface classes the window registers for, in DeviceClass order.
const GUID kNotifiedClasses[] = {
    {0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}},  // USB devices
    {0x53F56307, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}},  // disks
    {0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}},  // HID
    {0xAD498944, 0x762F, 0x11D0, {0x8D, 0xCB, 0x00, 0xC0, 0x4F, 0xC3, 0x35, 0x8C}},  // network
};

// Where the window keeps the folder FILE OPEN last chose a file in, for the user, across runs.
constexpr wchar_t kSettingsKey[] = L"Software\\Vantorn Program";
constexpr wchar_t kLastFolderValue[] = L"FileOpenFolder";

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, so the directory bit alone would also pass for a
  // path that does not exist.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::wstring LastFolder() {
  DWORD bytes = 0;
  // Without a buffer this only asks for the size, in bytes and with the closing NUL.
  if (RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, kLastFolderValue, RRF_RT_REG_SZ, nullptr,
                   nullptr, &bytes) != ERROR_SUCCESS)
    return {};
  // One unit more than the size asks for: for C:\Work, 16 bytes give 9 units. The second call
  // reads bytes as the room it has, so a value that has grown in between fails there and counts as
  // no folder.
  std::wstring folder(bytes / sizeof(wchar_t) + 1, L'\0');
  if (RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, kLastFolderValue, RRF_RT_REG_SZ, nullptr,
                   folder.data(), &bytes) != ERROR_SUCCESS)
    return {};
  // Cuts the string at the first NUL, 9 units to 7 in the example; otherwise the NULs would count
  // as part of the path.
  folder.resize(wcslen(folder.c_str()));
  return folder;
}

std::wstring DocumentsFolder() {
  PWSTR path = nullptr;
  std::wstring folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &path))) folder = path;
  // The path is the caller's to free whether or not the call succeeded; CoTaskMemFree ignores a
  // null pointer.
  CoTaskMemFree(path);
  return folder;
}

}  // namespace

std::wstring FileOpenStartFolder() {
  // Not the program's own folder, where the system would start: a technician's files are never
  // under Program Files.
  if (std::wstring last = LastFolder(); !last.empty() && IsFolder(last)) return last;
  // Empty if the system names no Documents folder; OpenFileDialog then sets no initial folder.
  return DocumentsFolder();
}

void KeepFileOpenFolder(const std::wstring& file) {
  const size_t end = file.find_last_of(L"\\/");
  // A bare file name has no folder to keep, so the value kept before stays.
  if (end == std::wstring::npos) return;
  const std::wstring folder = file.substr(0, end == 2 && file[1] == L':' ? end + 1 : end);
  // A folder that cannot be kept leaves the next start in the last one kept, or in Documents.
  RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey, kLastFolderValue, REG_SZ, folder.c_str(),
                  static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
}

std::wstring OpenFileFilter(const std::string& filter) {
  std::wstring entries = WideText(filter);
  for (wchar_t& unit : entries) {
    // The string keeps its length, so the NULs inside it survive the return. The two bars at the
    // end become the double NUL at which the dialog stops reading.
    if (unit == L'|') unit = L'\0';
  }
  return entries;
}

void Win32WindowHost::SetOwner(HWND owner) {
  gui_.Attach(owner);
}

MsgAnswer Win32WindowHost::MessageBox(const std::string& text, const std::string& caption,
                                      MsgStyle style, const std::string& details) {
  // The details follow the message after a blank line, as a console shows them.
  std::wstring body = WideText(text);
  if (!details.empty()) body += L"\r\n\r\n" + WideText(details);
  const bool yesNo = style.buttons == MsgButtons::YesNo;
  const UINT type = IconStyle(style.icon) | (yesNo ? MB_YESNO : MB_OK);
  int answer = IDOK;
  gui_.Run(
      [&] { answer = MessageBoxW(gui_.window(), body.c_str(), WideText(caption).c_str(), type); });
  // A box with only OK has one answer, however it was closed.
  if (!yesNo) return MsgAnswer::Ok;
  // Anything but IDYES counts as No, also the 0 of a box that could not be shown.
  return answer == IDYES ? MsgAnswer::Yes : MsgAnswer::No;
}

MsgAnswer Win32WindowHost::AppMessageBox(const std::string& text, MsgStyle style,
                                         const std::string& details) {
  return MessageBox(text, kApplicationTitle, style, details);
}

void Win32WindowHost::BeginWaitCursor() {
  gui_.Run([this] {
    // Counts nested waits: after two begins the first end leaves 1 and the wait cursor stays; the
    // second brings back the arrow.
    ++waiting_;
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  });
}

void Win32WindowHost::EndWaitCursor() {
  gui_.Run([this] {
    // An end without a begin is ignored. A count below zero would swallow the next begin.
    if (waiting_ > 0 && --waiting_ == 0) {
      // The arrow comes back at once, not at the next move of the mouse.
      POINT where{};
      GetCursorPos(&where);
      // Setting the position the mouse already has makes the system ask the window under it for
      // its cursor again, and by then waiting_ is 0.
      SetCursorPos(where.x, where.y);
    }
  });
}

std::optional<FileChoice> Win32WindowHost::OpenFileDialog(const std::string& filter) {
  std::optional<FileChoice> choice;
  gui_.Run([&] {
    const std::wstring entries = OpenFileFilter(filter);
    // Starts with a NUL, so the dialog opens with no file name filled in. A path too long for
    // these units makes the call fail, which ends like a cancel.
    std::wstring path(MAX_PATH * 4, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = gui_.window();
    // The structure holds bare pointers, so entries, start and path must be locals that outlive
    // the call.
    dialog.lpstrFilter = entries.c_str();
    dialog.nFilterIndex = 1;
    const std::wstring start = FileOpenStartFolder();
    if (!start.empty()) dialog.lpstrInitialDir = start.c_str();
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = static_cast<DWORD>(path.size());
    dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    // Cancel and failure both leave choice empty, and the folder kept before stays.
    if (!GetOpenFileNameW(&dialog)) return;
    path.resize(wcslen(path.c_str()));
    KeepFileOpenFolder(path);
    // The dialog counts filters from 1 and FileChoice gets them from 0: the first label and
    // pattern pair is 0.
    choice.emplace(Utf8Text(path), static_cast<int>(dialog.nFilterIndex) - 1);
  });
  return choice;
}

void Win32WindowHost::ProgressCreate() {
  gui_.Run([this] {
    if (progress_ != nullptr) DestroyWindow(progress_);
    progress_ = CreateProgressDialog(instance_);
    ShowWindow(progress_, SW_SHOW);
    // The window now belongs to the job, even if it replaced one put up for a status: an empty
    // status will clear its text but not close it.
    progressForStatus_ = false;
  });
}

void Win32WindowHost::ProgressSetRange(int lower, int upper) {
  gui_.Post([this, lower, upper] {
    // Checked when the posted call runs, not when it is posted: the window may have come or gone
    // in between.
    if (progress_ == nullptr) return;
    // Both ends share one LPARAM with 16 bits each, so they must lie within 0 to 65535.
    SendDlgItemMessageW(progress_, kIdProgress, PBM_SETRANGE, 0,
                        MAKELPARAM(static_cast<WORD>(lower), static_cast<WORD>(upper)));
  });
}

void Win32WindowHost::ProgressSetPos(int position) {
  gui_.Post([this, position] {
    if (progress_ != nullptr)
      SendDlgItemMessageW(progress_, kIdProgress, PBM_SETPOS, static_cast<WPARAM>(position), 0);
  });
}

void Win32WindowHost::ProgressBytes(int64_t sent, int64_t total,
                                    const std::optional<TransferPace>& pace) {
  // The capture copies pace, although the parameter is a reference: the caller's object may be
  // gone when this runs.
  gui_.Post([this, sent, total, pace] {
    if (progress_ != nullptr)
      SetProgressText(progress_, ProgressPercentAndTimeLeft(sent, total, pace));
  });
}

void Win32WindowHost::ProgressBusy(std::chrono::seconds idle) {
  gui_.Post([this, idle] {
    if (progress_ != nullptr) SetProgressText(progress_, BusyText(idle));
  });
}

void Win32WindowHost::ShowStatus(const std::string& text) {
  gui_.Run([this, &text] {
    if (text.empty()) {
      // Reads and clears the flag in one step; only a window that ShowStatus itself made is closed
      // here.
      if (progress_ != nullptr && std::exchange(progressForStatus_, false)) {
        DestroyWindow(progress_);
        progress_ = nullptr;
      } else if (progress_ != nullptr) {
        SetProgressText(progress_, {});
      }
      return;
    }
    // A window already up is reused and its flag left alone, so a status during a transfer does
    // not take the window over from the job.
    if (progress_ == nullptr) {
      progress_ = CreateProgressDialog(instance_);
      ShowWindow(progress_, SW_SHOW);
      progressForStatus_ = true;
    }
    SetProgressText(progress_, text);
  });
}

void Win32WindowHost::ProgressDestroy() {
  gui_.Run([this] {
    if (progress_ != nullptr) DestroyWindow(progress_);
    progress_ = nullptr;
    progressForStatus_ = false;
  });
}

void Win32WindowHost::PumpMessages() {
  // A job on a thread of its own leaves the dialog's message loop running: nothing waits there.
  if (!gui_.Here()) return;
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // PeekMessageW has taken WM_QUIT off the queue; it is posted again so that the outer message
      // loop sees it and ends.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    // Handles the dialog's keys such as Tab and dispatches the message itself, so a message it
    // took must not be dispatched again below.
    if (gui_.window() != nullptr && IsDialogMessageW(gui_.window(), &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void Win32WindowHost::ShowAbout() {
  gui_.Run([this] { RunAboutBox(instance_, gui_.window()); });
}

int Win32WindowHost::RegisterDeviceNotification(DeviceClass deviceClass) {
  int error = 0;
  gui_.Run([&] {
    DEV_BROADCAST_DEVICEINTERFACE_A filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    // The enumerator's value is the index, so a new DeviceClass needs its entry at the same place
    // in the table.
    filter.dbcc_classguid = kNotifiedClasses[static_cast<int>(deviceClass)];
    if (RegisterDeviceNotificationA(gui_.window(), &filter, DEVICE_NOTIFY_WINDOW_HANDLE) ==
        nullptr) {
      // The last error belongs to a thread, so it has to be read here, before Run returns to a
      // caller that may be on another one.
      error = static_cast<int>(GetLastError());
    }
  });
  return error;
}
