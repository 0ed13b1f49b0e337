// The Windows window over the real dialog, as the system's dialog manager builds it under Wine on a
// virtual display. Modal boxes (message boxes, the open-file dialog, the About box) are answered
// by a watcher thread that records what each showed, as an operator would see it.
#include "ui/win32/main_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <commctrl.h>
#include <commdlg.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/firmware_file.h"
#include "engine/language.h"
#include "engine/progress_text.h"
#include "testing/dos_device_win32.h"
#include "testing/png_reader.h"
#include "testing/temp_dir.h"
#include "testing/window_png_win32.h"
#include "ui/win32/dialog_template.h"
#include "ui/win32/dialogs.h"
#include "util/wide_text_win32.h"

namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The message box's own text control, as the system numbers it.
constexpr int kMessageTextId = 0xFFFF;
// The open-file dialog's file-type list and its file name field: an edit, or a combo box on
// newer systems.
constexpr int kFileTypesId = 0x470;
constexpr int kFileNameIds[] = {0x480, 0x47C};

std::string TextOf(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return Utf8Text(text);
}

std::string ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return Utf8Text(name);
}

bool Visible(HWND window) {
  return (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

RECT ClientRectOf(HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::vector<std::string> ComboItems(HWND combo) {
  std::vector<std::string> items;
  const auto count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    std::wstring item(static_cast<size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
    SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()));
    items.push_back(Utf8Text(item.c_str()));
  }
  return items;
}

// What a modal box showed.
struct Shown {
  std::string caption;
  std::string text;                  // a message box's message
  std::vector<std::string> buttons;  // the push buttons' captions
  std::vector<std::string> fileTypes;
  std::string folder;  // the folder the open-file dialog started in
};

// Answers the modal boxes the given thread shows: Yes where there is a Yes, else OK; the
// open-file dialog with fileToOpen.
class ModalWatcher {
 public:
  explicit ModalWatcher(DWORD guiThread, std::string fileToOpen = {})
      : guiThread_(guiThread), fileToOpen_(std::move(fileToOpen)) {
    thread_ = std::thread([this] {
      while (!stop_) {
        EnumThreadWindows(guiThread_, &ModalWatcher::Look, reinterpret_cast<LPARAM>(this));
        std::this_thread::sleep_for(20ms);
      }
    });
  }
  ~ModalWatcher() {
    stop_ = true;
    thread_.join();
  }
  ModalWatcher(const ModalWatcher&) = delete;
  ModalWatcher& operator=(const ModalWatcher&) = delete;

  std::vector<Shown> shown() const {
    const std::lock_guard lock(mutex_);
    return shown_;
  }
  size_t count() const { return shown().size(); }

 private:
  static BOOL CALLBACK Look(HWND window, LPARAM self) {
    reinterpret_cast<ModalWatcher*>(self)->Answer(window);
    return TRUE;
  }

  static BOOL CALLBACK Button(HWND child, LPARAM shown) {
    if (ClassOf(child) == "Button" && Visible(child) &&
        (GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) <= BS_DEFPUSHBUTTON)
      reinterpret_cast<Shown*>(shown)->buttons.push_back(TextOf(child));
    return TRUE;
  }

  void Answer(HWND box) {
    if (ClassOf(box) != "#32770" || !IsWindowVisible(box) || !IsWindowEnabled(box)) return;
    // The main window and the progress window are no boxes to answer.
    if (GetDlgItem(box, kIdPort) != nullptr || GetDlgItem(box, kIdProgress) != nullptr) return;
    const HWND types = GetDlgItem(box, kFileTypesId);
    // The open-file dialog is ready once it lists the file types.
    if (types != nullptr && SendMessageW(types, CB_GETCOUNT, 0, 0) <= 0) return;
    const auto now = std::chrono::steady_clock::now();
    bool again = false;
    {
      const std::lock_guard lock(mutex_);
      if (box == answered_) {
        // An answer a busy system lost (the box was still starting) is given again.
        if (now - answeredAt_ < 1s) return;
        again = true;
      }
      answered_ = box;
      answeredAt_ = now;
    }
    Shown shown{TextOf(box), TextOf(GetDlgItem(box, kMessageTextId)), {}, {}, {}};
    int answer = GetDlgItem(box, IDYES) != nullptr ? IDYES : IDOK;
    if (types != nullptr) {
      shown.fileTypes = ComboItems(types);
      wchar_t folder[MAX_PATH] = {};
      SendMessageW(box, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder));
      shown.folder = Utf8Text(folder);
      for (int id : kFileNameIds) SetDlgItemTextW(box, id, WideText(fileToOpen_).c_str());
      answer = fileToOpen_.empty() ? IDCANCEL : IDOK;
    } else {
      EnumChildWindows(box, &ModalWatcher::Button, reinterpret_cast<LPARAM>(&shown));
    }
    if (!again) {
      const std::lock_guard lock(mutex_);
      shown_.push_back(shown);
    }
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, answer)));
  }

  DWORD guiThread_;
  std::string fileToOpen_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  HWND answered_ = nullptr;
  std::chrono::steady_clock::time_point answeredAt_;
  std::vector<Shown> shown_;
  std::thread thread_;
};

void InitCommonControls() {
  static const bool done = InitDialogClasses();
  ASSERT_TRUE(done);
}

class MainWindowWin32 : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCommonControls();
    ASSERT_NE(window_.Create(), nullptr) << GetLastError();
  }

  HWND Item(int id) const { return window_.Item(id); }
  HWND Window() const { return window_.window(); }

  void SelectPort(const std::string& name) {
    const int index = dlg_.PortIndex(name);
    ASSERT_GE(index, 0);
    SendMessageW(Item(kIdPort), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(Window(), WM_COMMAND, MAKEWPARAM(kIdPort, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(Item(kIdPort)));
  }

  void Click(int id) {
    SendMessageW(Window(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(Item(id)));
  }

  // Every visible control lies whole inside the client area.
  void ExpectEveryVisibleControlInside() const {
    RECT client{};
    GetClientRect(Window(), &client);
    for (HWND child = GetWindow(Window(), GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      if (!Visible(child)) continue;
      const RECT rect = ClientRectOf(child);
      EXPECT_TRUE(rect.left >= 0 && rect.top >= 0 && rect.right <= client.right &&
                  rect.bottom <= client.bottom)
          << GetDlgCtrlID(child) << " \"" << TextOf(child) << "\" reaches " << rect.right << ","
          << rect.bottom << " of " << client.right << "," << client.bottom;
    }
  }

  std::string MenuText(UINT id) const {
    wchar_t text[128] = {};
    GetMenuStringW(GetSystemMenu(Window(), FALSE), id, text, 128, MF_BYCOMMAND);
    return Utf8Text(text);
  }

  Win32WindowHost host_{GetModuleHandleW(nullptr)};
  WindowModel dlg_{host_};
  MainDialog window_{dlg_, host_};
};

// Each control of the three dialogs is the table's row: its class, its place in dialog units of the
// table's font, its caption; and the dialog has the table's font.
TEST(WindowTemplates, DialogsAreTheirTables) {
  InitCommonControls();
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  Win32WindowHost host(instance);
  WindowModel dlg(host);
  MainDialog main(dlg, host);
  const HWND about = CreateDialogIndirectParamW(
      instance,
      reinterpret_cast<LPCDLGTEMPLATEW>(
          BuildDialogTemplate(AboutDialogTemplate(), AboutDialogStyle()).data()),
      nullptr, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  const std::pair<HWND, const DlgTemplate*> dialogs[] = {
      {main.Create(), &MainDialogTemplate()},
      {CreateProgressDialog(instance), &ProgressDialogTemplate()},
      {about, &AboutDialogTemplate()},
  };
  for (const auto& [dialog, table] : dialogs) {
    SCOPED_TRACE(table->id);
    ASSERT_NE(dialog, nullptr);
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)), sizeof font, &font);
    EXPECT_EQ(Utf8Text(font.lfFaceName), table->font.face);
    EXPECT_EQ(font.lfWeight, table->font.weight);
    RECT size{0, 0, table->width, table->height};
    MapDialogRect(dialog, &size);
    RECT client{};
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, size.right);
    // The start-up cuts the main window's height.
    if (table->id != MainDialogTemplate().id) {
      EXPECT_EQ(client.bottom, size.bottom);
    }
    // The controls in creation order, which is the table's; a dialog may add its own after them.
    HWND child = GetWindow(dialog, GW_CHILD);
    for (const DlgItemTemplate& item : table->items) {
      ASSERT_NE(child, nullptr);
      SCOPED_TRACE(item.id);
      EXPECT_EQ(GetDlgCtrlID(child), item.id);
      EXPECT_EQ(CompareStringOrdinal(WideText(ClassOf(child)).c_str(), -1,
                                     ItemClassOf(item).className, -1, TRUE),
                CSTR_EQUAL);
      // The dialog manager converts the place and the size each on its own.
      RECT place{item.rect.x, item.rect.y, item.rect.width, item.rect.height};
      MapDialogRect(dialog, &place);
      place.right += place.left;
      place.bottom += place.top;
      // A control the start-up's cut runs through is made to end above it, whole.
      if (place.top < client.bottom) place.bottom = std::min(place.bottom, client.bottom);
      const RECT shown = ClientRectOf(child);
      EXPECT_EQ(shown.left, place.left);
      EXPECT_EQ(shown.right, place.right);
      if (item.kind == ItemKind::IpAddress) {
        // An address box is as high as its line, in the middle of its place.
        EXPECT_LE(std::abs((shown.top + shown.bottom) - (place.top + place.bottom)), 1);
      } else {
        EXPECT_EQ(shown.top, place.top);
        // A closed list is as high as one line.
        if (item.kind != ItemKind::DropList) {
          EXPECT_EQ(shown.bottom, place.bottom);
        }
      }
      if (item.kind == ItemKind::Button || item.kind == ItemKind::Label ||
          item.kind == ItemKind::GroupBox || item.kind == ItemKind::CheckBox) {
        // The main window shows its models' captions, which the start-up may have translated.
        const bool modelled = dialog == main.window() && dlg.HasText(item.id);
        EXPECT_EQ(TextOf(child), modelled ? dlg.ItemText(item.id) : std::string(item.caption));
      }
      child = GetWindow(child, GW_HWNDNEXT);
    }
    if (dialog != main.window()) DestroyWindow(dialog);
  }
}

// The start-up as the window describes it: in the system's language (the test runs once with each;
// Wine takes it from the locale it was started in), on USB, the strip cut off.
TEST_F(MainWindowWin32, StartsOnUsbInTheSystemsLanguageWithTheStripCutOff) {
  const char* locale = std::getenv("LC_ALL");
  const bool korean = locale != nullptr && std::string_view(locale).starts_with("ko");
  EXPECT_EQ(KoreanFromEnvironment(), korean ? 1 : 0);
  EXPECT_EQ(TextOf(Item(kIdOk)), korean ? "종료" : "EXIT");
  EXPECT_EQ(TextOf(Item(kIdPrinterFw)), korean ? "프린터 펌웨어\r\n다운로드" : "Printer F/W");
  EXPECT_EQ(TextOf(Item(kIdPort)), "USB");
  EXPECT_FALSE(IsWindowEnabled(Item(kIdBaud)));
  EXPECT_FALSE(IsWindowEnabled(Item(kIdIpAddress)));
  EXPECT_FALSE(IsWindowEnabled(Item(kIdPrinterFw)));
  EXPECT_TRUE(IsWindowEnabled(Item(kIdExtFont)));
  for (int id : {kIdFirmwareCountLabel, kIdFirmwareCount, kIdFontCountLabel, kIdFontCount,
                 kIdResetCounters, kIdSelf, kIdPatternPrint, kIdFlow, kIdSerialInfo}) {
    EXPECT_FALSE(Visible(Item(id))) << id;
  }
  RECT client{};
  GetClientRect(Window(), &client);
  EXPECT_EQ(client.bottom, window_.TemplateHeight() - 100);
  ExpectEveryVisibleControlInside();
  EXPECT_EQ(MenuText(kAboutMenuId), kAboutMenuText);
  EXPECT_EQ(MenuText(kServiceMenuId), dlg_.ServiceStripMenuText());
}

TEST_F(MainWindowWin32, PortChoiceEnablesItsSettings) {
  struct Case {
    const char* port;
    bool baud;
    bool address;
    bool serialText;
  };
  for (const Case& c : {Case{"COM3", true, false, true}, Case{"LPT1", false, false, false},
                        Case{"TCP/IP", false, true, false}, Case{"USB", false, false, false}}) {
    SCOPED_TRACE(c.port);
    SelectPort(c.port);
    EXPECT_EQ(IsWindowEnabled(Item(kIdBaud)) != FALSE, c.baud);
    EXPECT_EQ(IsWindowEnabled(Item(kIdFlow)) != FALSE, c.baud);
    EXPECT_EQ(IsWindowEnabled(Item(kIdIpAddress)) != FALSE, c.address);
    EXPECT_EQ(Visible(Item(kIdSerialInfo)), c.serialText);
    EXPECT_FALSE(Visible(Item(kIdFlow)));
    ExpectEveryVisibleControlInside();
  }
}

// A USB serial adapter's COM10, there while the window starts, follows COM9 in the port list,
// marked as there, and is chosen as any serial port is.
TEST(MainWindowWin32Ports, ListsTheSystemsComPortsPastTheNine) {
  InitCommonControls();
  const testing_support::DosDeviceTurn turn;
  const testing_support::DosDevice com10("COM10");
  ASSERT_TRUE(com10.defined());
  Win32WindowHost host{GetModuleHandleW(nullptr)};
  WindowModel dlg{host};
  MainDialog window{dlg, host};
  ASSERT_NE(window.Create(), nullptr) << GetLastError();
  const std::vector<std::string> items = ComboItems(window.Item(kIdPort));
  ASSERT_GT(items.size(), 10u);
  EXPECT_EQ(items[8].substr(0, 4), "COM9");
  EXPECT_EQ(items[9], "COM10" + std::string(kPresentPortMark));
  EXPECT_EQ(items[10], "LPT1");
  SendMessageW(window.Item(kIdPort), CB_SETCURSEL, 9, 0);
  SendMessageW(window.window(), WM_COMMAND, MAKEWPARAM(kIdPort, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(window.Item(kIdPort)));
  EXPECT_EQ(dlg.SelectedPort(), "COM10");
  EXPECT_TRUE(IsWindowEnabled(window.Item(kIdBaud)));
}

// The system menu's item shows the strip, at the template's full height, and hides it again.
TEST_F(MainWindowWin32, ServiceItemShowsAndHidesTheStrip) {
  for (bool show : {true, false}) {
    SCOPED_TRACE(show);
    SendMessageW(Window(), WM_SYSCOMMAND, kServiceMenuId, 0);
    RECT client{};
    GetClientRect(Window(), &client);
    EXPECT_EQ(client.bottom, window_.TemplateHeight() - (show ? 0 : 100));
    for (int id : {kIdFirmwareCount, kIdFontCount, kIdResetCounters, kIdSelf, kIdPatternPrint})
      EXPECT_EQ(Visible(Item(id)), show) << id;
    EXPECT_EQ((GetMenuState(GetSystemMenu(Window(), FALSE), kServiceMenuId, MF_BYCOMMAND) &
               MF_CHECKED) != 0,
              show);
    ExpectEveryVisibleControlInside();
  }
}

TEST_F(MainWindowWin32, AboutItemOpensTheAboutBox) {
  const ModalWatcher watcher(GetCurrentThreadId());
  SendMessageW(Window(), WM_SYSCOMMAND, kAboutMenuId, 0);
  const std::vector<Shown> shown = watcher.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Dialog");
  EXPECT_THAT(shown[0].buttons, ElementsAre("확인", "취소"));
  // The Windows programs' notice: what they carry linked into them, and nothing only the Linux
  // programs use.
  const std::string notice = Utf8Text(NoticeText(GetModuleHandleW(nullptr)));
  for (const char* credited : {"Vantorn Program", "GCC Runtime Library Exception", "libstdc++",
                               "mingw-w64", "zlib", "FONT_KANJI", "SIL OPEN FONT"})
    EXPECT_THAT(notice, HasSubstr(credited));
  for (const char* absent : {"Qt 6", "libcups", "libudev", "fonts-wine", "On Linux", "On both"})
    EXPECT_THAT(notice, ::testing::Not(HasSubstr(absent)));
}

// FILE OPEN offers the system's file types, the module firmware among them, and reads the chosen
// file; one that carries no model tag is not chosen.
TEST_F(MainWindowWin32, FileOpenOffersTheSystemsFileTypes) {
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  // The test runs in each language at once, in the one prefix.
  const std::string path =
      Utf8Text(folder) + "vantorn-window-test-" + std::to_string(GetCurrentProcessId()) + ".bin";
  std::ofstream(path, std::ios::binary) << std::string(4096, 'x');
  const ModalWatcher watcher(GetCurrentThreadId(), path);
  Click(kIdFileOpen);
  DeleteFileW(WideText(path).c_str());
  const std::vector<Shown> shown = watcher.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_THAT(shown[0].fileTypes,
              ElementsAre("Binary File (*.fmw;*.Bin)", "Hex File (*.Hex)", "Font File (*.Fnt)",
                          "All Files (*.*)", "Bluetooth module firmware (*.bin)",
                          "WiFi module firmware (*.bin)"));
  EXPECT_EQ(TextOf(Item(kIdFilePath)), "");
}

// FILE OPEN starts in the user's Documents, never in the program's folder; then in the folder a
// file was last chosen in, which the user's registry keeps for the next run. The test's process
// has a registry of its own for the user's (each language's run takes another).
TEST_F(MainWindowWin32, FileOpenStartsInDocumentsThenInTheLastFolder) {
  const std::wstring testKey =
      L"Software\\Vantorn window tests\\" + std::to_wstring(GetCurrentProcessId());
  HKEY user = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, testKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &user, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegOverridePredefKey(HKEY_CURRENT_USER, user), ERROR_SUCCESS);
  const testing_support::TempDir dir;
  const std::string path = dir.path() + "\\firmware.bin";
  std::ofstream(path, std::ios::binary) << std::string(4096, 'x');
  PWSTR documents = nullptr;
  ASSERT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &documents)));
  const std::string documentsFolder = Utf8Text(documents);
  CoTaskMemFree(documents);
  {
    const ModalWatcher watcher(GetCurrentThreadId(), path);
    Click(kIdFileOpen);
    Click(kIdFileOpen);
    const std::vector<Shown> shown = watcher.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].folder, documentsFolder);
    EXPECT_EQ(shown[1].folder, dir.path());
  }
  // A run after this one starts there too.
  EXPECT_EQ(Utf8Text(FileOpenStartFolder()), dir.path());
  RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  RegCloseKey(user);
  RegDeleteTreeW(HKEY_CURRENT_USER, testKey.c_str());
}

// The operator may put the window away during a long download and bring it back: the window has
// a minimise box, so the system menu's Minimize is not greyed.
TEST_F(MainWindowWin32, MinimiseBoxPutsTheWindowAwayAndBack) {
  ShowWindow(Window(), SW_SHOW);
  EXPECT_NE(GetWindowLongW(Window(), GWL_STYLE) & WS_MINIMIZEBOX, 0);
  SendMessageW(Window(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(Window()));
  SendMessageW(Window(), WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsIconic(Window()));
  EXPECT_TRUE(IsWindowVisible(Item(kIdFileOpen)));
}

// A status opens the progress window for its line when none is up and closes it again when the
// wait ends; over a transfer's own window it takes the line alone. The call comes from a job's
// thread, as a job makes it.
TEST_F(MainWindowWin32, StatusShowsOnTheProgressWindowsLine) {
  const std::string asking = StatusText(StatusId::AskingPrinter, true, "127.0.0.255");
  std::atomic<bool> done{false};
  std::thread job([&] {
    host_.ShowStatus(asking);  // returns once the window's thread has shown it
    done = true;
  });
  while (!done) {
    MSG message;
    if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (!IsDialogMessageW(Window(), &message)) DispatchMessageW(&message);
    } else {
      std::this_thread::sleep_for(5ms);
    }
  }
  job.join();
  ASSERT_NE(host_.progress(), nullptr);
  EXPECT_TRUE(IsWindowVisible(host_.progress()));
  EXPECT_EQ(TextOf(GetDlgItem(host_.progress(), kIdProgressText)), asking);
  host_.ShowStatus({});
  EXPECT_EQ(host_.progress(), nullptr);

  host_.ProgressCreate();
  const HWND transfer = host_.progress();
  host_.ShowStatus("asking the printer on COM1…");
  host_.ShowStatus({});
  EXPECT_EQ(host_.progress(), transfer);
  EXPECT_EQ(TextOf(GetDlgItem(transfer, kIdProgressText)), "");
  host_.ProgressDestroy();
}

// The progress window lays itself out for its monitor's DPI too: at 150 % half as large again, the
// line still under the bar to the window's foot, and its font made again to fill it.
TEST(ProgressWindow, LaysItselfOutAgainForTheMonitorsDpi) {
  InitCommonControls();
  const HWND progress = CreateProgressDialog(GetModuleHandleW(nullptr));
  ASSERT_NE(progress, nullptr);
  const HWND line = GetDlgItem(progress, kIdProgressText);
  const auto lineHeight = [line] {
    const RECT place = ClientRectOf(line);
    return place.bottom - place.top;
  };
  const int height100 = lineHeight();
  RECT client100{};
  GetClientRect(progress, &client100);
  RECT frame{};
  GetWindowRect(progress, &frame);
  RECT suggested{frame.left, frame.top, frame.left + (frame.right - frame.left) * 3 / 2,
                 frame.top + (frame.bottom - frame.top) * 3 / 2};
  SendMessageW(progress, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  RECT client{};
  GetClientRect(progress, &client);
  EXPECT_NEAR(client.right, client100.right * 3 / 2, client100.right / 8);
  EXPECT_NEAR(client.bottom, client100.bottom * 3 / 2, client100.bottom / 8);
  EXPECT_GT(lineHeight(), height100);
  EXPECT_EQ(ClientRectOf(line).top, ClientRectOf(GetDlgItem(progress, kIdProgress)).bottom);
  EXPECT_EQ(ClientRectOf(line).bottom, client.bottom);
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(line, WM_GETFONT, 0, 0)), sizeof font, &font);
  EXPECT_EQ(font.lfHeight, -(lineHeight() - 1));
  DestroyWindow(progress);
}

// One job at a time: while one runs, a second start is refused, EXIT and the close are locked,
// and the strip asked for from the system menu waits, its item checked at once. A job that throws
// then gives the window back, unlocked and with the strip shown at the template's height, and one
// application box says why; the window stays.
TEST_F(MainWindowWin32, AJobThatThrowsGivesTheWindowBackAndSaysWhy) {
  ShowWindow(Window(), SW_SHOW);
  std::promise<void> release;
  ASSERT_TRUE(window_.StartJob([released = release.get_future().share()] {
    released.wait();
    throw std::runtime_error("no such port entry");
  }));
  bool secondRan = false;
  EXPECT_FALSE(window_.StartJob([&] { secondRan = true; }));
  EXPECT_FALSE(window_.Run([&] { secondRan = true; }));
  Click(kIdOk);
  SendMessageW(Window(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(IsWindow(Window()));
  EXPECT_FALSE(IsWindowEnabled(Item(kIdOk)));
  SendMessageW(Window(), WM_SYSCOMMAND, kServiceMenuId, 0);
  EXPECT_NE(GetMenuState(GetSystemMenu(Window(), FALSE), kServiceMenuId, MF_BYCOMMAND) & MF_CHECKED,
            0u);
  RECT client{};
  GetClientRect(Window(), &client);
  EXPECT_EQ(client.bottom, window_.TemplateHeight() - 100);
  EXPECT_FALSE(Visible(Item(kIdPatternPrint)));

  const ModalWatcher watcher(GetCurrentThreadId());
  release.set_value();
  window_.WaitForJob();
  EXPECT_FALSE(secondRan);
  const std::vector<Shown> shown = watcher.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, kApplicationTitle);
  EXPECT_THAT(shown[0].text, HasSubstr("no such port entry"));
  EXPECT_TRUE(IsWindowEnabled(Item(kIdExtFont)));
  EXPECT_TRUE(IsWindowEnabled(Item(kIdOk)));
  EXPECT_TRUE(Visible(Item(kIdPatternPrint)));
  GetClientRect(Window(), &client);
  EXPECT_EQ(client.bottom, window_.TemplateHeight());
  EXPECT_TRUE(IsWindowVisible(Window()));
}

// Moved to a monitor at 150 %, the window lays itself out again for its DPI: the table's font at
// 144 DPI on its controls, the window where the system put it, half as large again and cut by
// 150 pixels, every control inside and every caption within its button; back at 100 %, exactly as
// it started.
TEST_F(MainWindowWin32, LaysItselfOutAgainForTheMonitorsDpi) {
  ShowWindow(Window(), SW_SHOW);
  const auto places = [this] {
    std::vector<std::pair<int, std::vector<LONG>>> all;
    for (HWND child = GetWindow(Window(), GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      const RECT place = ClientRectOf(child);
      all.push_back({GetDlgCtrlID(child), {place.left, place.top, place.right, place.bottom}});
    }
    return all;
  };
  const auto fontOf = [](HWND control) {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font,
               &font);
    return font;
  };
  const auto changeDpi = [this](UINT dpi, RECT suggested) {
    SendMessageW(Window(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&suggested));
  };
  const auto before = places();
  RECT client100{};
  GetClientRect(Window(), &client100);
  const int template100 = window_.TemplateHeight();
  RECT frame{};
  GetWindowRect(Window(), &frame);

  const RECT suggested{frame.left + 30, frame.top + 20,
                       frame.left + 30 + (frame.right - frame.left) * 3 / 2,
                       frame.top + 20 + (frame.bottom - frame.top) * 3 / 2};
  changeDpi(144, suggested);
  RECT moved{};
  GetWindowRect(Window(), &moved);
  EXPECT_EQ(moved.left, suggested.left);
  EXPECT_EQ(moved.top, suggested.top);
  for (int id : {kIdFileOpen, kIdPort, kIdFilePath, kIdPrinterFw, kIdIpLabel})
    EXPECT_EQ(fontOf(Item(id)).lfHeight, -MulDiv(MainDialogTemplate().font.points, 144, 72)) << id;
  // Dialog units follow the font, whose metrics, rounded to pixels, do not scale exactly with the
  // DPI (the line of the dialog's font under Wine: 17 pixels at 96 DPI, 27 at 144).
  RECT client{};
  GetClientRect(Window(), &client);
  EXPECT_NEAR(client.right, client100.right * 3 / 2, client100.right / 8);
  EXPECT_NEAR(window_.TemplateHeight(), template100 * 3 / 2, template100 / 8);
  EXPECT_EQ(client.bottom, window_.TemplateHeight() - 150);
  ExpectEveryVisibleControlInside();
  for (int id : {kIdFileOpen, kIdOk, kIdExtFont}) {
    const HDC dc = GetDC(Item(id));
    const HGDIOBJ previous =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(Item(id), WM_GETFONT, 0, 0)));
    const std::wstring caption = WideText(TextOf(Item(id)));
    SIZE extent{};
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
    SelectObject(dc, previous);
    ReleaseDC(Item(id), dc);
    const RECT place = ClientRectOf(Item(id));
    EXPECT_LT(extent.cx, place.right - place.left) << TextOf(Item(id));
    EXPECT_LT(extent.cy, place.bottom - place.top) << TextOf(Item(id));
  }

  changeDpi(96, frame);
  EXPECT_EQ(places(), before);
  GetClientRect(Window(), &client);
  EXPECT_EQ(client.right, client100.right);
  EXPECT_EQ(client.bottom, client100.bottom);
  EXPECT_EQ(fontOf(Item(kIdFileOpen)).lfHeight, -MulDiv(MainDialogTemplate().font.points, 96, 72));
}

// The digits of the IP address and of the counters sit in the middle of their boxes, as a one-line
// control's text does, and the address's dots whole on the digits' line, in either language: in
// the picture of the window, the digits' dark pixels inside each box's edge are as far from its
// top as from its bottom, and each gap between two fields holds a dot on the digits' rows.
TEST_F(MainWindowWin32, DigitsSitInTheMiddleOfTheirBoxes) {
  ShowWindow(Window(), SW_SHOW);
  SelectPort("TCP/IP");
  SendMessageW(Item(kIdIpAddress), IPM_SETADDRESS, 0, MAKEIPADDRESS(192, 168, 100, 255));
  SendMessageW(Window(), WM_SYSCOMMAND, kServiceMenuId, 0);
  SetWindowTextW(Item(kIdFirmwareCount), L"38");
  SetWindowTextW(Item(kIdFontCount), L"305");
  const testing_support::TempDir dir;
  const std::string path = dir / "window.png";
  ASSERT_TRUE(SaveWindowPng(Window(), path));
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
  const testing_support::Picture picture = testing_support::ReadRgbPng(file);
  ASSERT_EQ(picture.error, "");
  RECT frame{};
  GetWindowRect(Window(), &frame);
  const auto inPicture = [&frame](HWND control) {
    RECT rect{};
    GetWindowRect(control, &rect);
    OffsetRect(&rect, -frame.left, -frame.top);
    return rect;
  };
  const auto dark = [&picture](LONG x, LONG y) {
    const auto px = static_cast<uint32_t>(x);
    const auto py = static_cast<uint32_t>(y);
    return picture.At(px, py, 0) < 96 && picture.At(px, py, 1) < 96 && picture.At(px, py, 2) < 96;
  };
  // The rows of the dark pixels in rect, first and last; -1 when there are none.
  const auto inkRows = [&dark](const RECT& rect) {
    std::pair<LONG, LONG> rows{-1, -1};
    for (LONG y = rect.top; y < rect.bottom; ++y) {
      for (LONG x = rect.left; x < rect.right; ++x) {
        if (!dark(x, y)) continue;
        if (rows.first < 0) rows.first = y;
        rows.second = y;
      }
    }
    return rows;
  };
  constexpr int kEdge = 3;  // the box's own lines, dark ones among them
  // The digits' rows: those of the dark pixels inside the box's edge, and, of the address, inside
  // its fields, as its dots lie between them.
  const auto expectDigitsInTheMiddle = [&](HWND control, const std::vector<RECT>& digits) {
    const RECT box = inPicture(control);
    RECT inside = box;
    InflateRect(&inside, -kEdge, -kEdge);
    std::pair<LONG, LONG> rows{-1, -1};
    for (const RECT& part : digits) {
      RECT searched{};
      IntersectRect(&searched, &inside, &part);
      const auto [first, last] = inkRows(searched);
      if (first < 0) continue;
      rows = {rows.first < 0 ? first : std::min(rows.first, first), std::max(rows.second, last)};
    }
    EXPECT_GE(rows.first, 0) << "no digits drawn";
    EXPECT_LE(std::abs((rows.first - box.top) - (box.bottom - 1 - rows.second)), 2)
        << "the digits run from row " << rows.first - box.top << " to " << rows.second - box.top
        << " of a box " << box.bottom - box.top << " high";
    return rows;
  };
  for (int id : {kIdFirmwareCount, kIdFontCount}) {
    SCOPED_TRACE(id);
    expectDigitsInTheMiddle(Item(id), {inPicture(Item(id))});
  }
  const HWND address = Item(kIdIpAddress);
  std::vector<RECT> fields;
  for (HWND field = GetWindow(address, GW_CHILD); field != nullptr;
       field = GetWindow(field, GW_HWNDNEXT))
    fields.push_back(inPicture(field));
  ASSERT_EQ(fields.size(), 4u);
  const RECT box = inPicture(address);
  const auto digits = expectDigitsInTheMiddle(address, fields);
  for (size_t i = 0; i + 1 < fields.size(); ++i) {
    SCOPED_TRACE(i);
    const auto [first, last] =
        inkRows({fields[i].right, box.top + kEdge, fields[i + 1].left, box.bottom - kEdge});
    ASSERT_GE(first, 0) << "no dot";
    // The control sets its dots on the foot of its box, which may lie a little below the digits'.
    EXPECT_GE(first, digits.first);
    EXPECT_LE(last, digits.second + 2);
  }
}

TEST(OpenFileFilter, EachBarIsTheSeparatorTheSystemReads) {
  EXPECT_EQ(OpenFileFilter("A (*.a)|*.a;*.b|All|*.*||"),
            std::wstring(L"A (*.a)\0*.a;*.b\0All\0*.*\0\0", 25));
}

// A firmware download from the window to the printer a Linux test started
// (VANTORN_TEST_PRINTER, its address on TCP/IP) with the file VANTORN_TEST_FIRMWARE: to its
// completion message, or, with VANTORN_TEST_REFUSED set, to the refusal with nothing sent.
TEST_F(MainWindowWin32, FirmwareFromTheWindowToAPrinter) {
  const std::string printer = EnvironmentText("VANTORN_TEST_PRINTER");
  const std::string firmware = EnvironmentText("VANTORN_TEST_FIRMWARE");
  if (printer.empty() || firmware.empty()) GTEST_SKIP() << "no printer named";
  const bool refused = std::getenv("VANTORN_TEST_REFUSED") != nullptr;
  ShowWindow(Window(), SW_SHOW);
  SelectPort("TCP/IP");
  IpAddressCtrl address;
  ASSERT_TRUE(address.SetText(printer));
  SendMessageW(Item(kIdIpAddress), IPM_SETADDRESS, 0, static_cast<LPARAM>(address.address));
  SendMessageW(Window(), WM_COMMAND, MAKEWPARAM(kIdIpAddress, EN_CHANGE),
               reinterpret_cast<LPARAM>(Item(kIdIpAddress)));
  ASSERT_EQ(dlg_.Address().GetText(), printer);

  const ModalWatcher watcher(GetCurrentThreadId(), firmware);
  Click(kIdFileOpen);
  ASSERT_EQ(watcher.count(), 1u);  // the file dialog
  EXPECT_EQ(TextOf(Item(kIdFilePath)), firmware);
  Click(kIdPrinterFw);
  EXPECT_TRUE(window_.JobRunning());
  EXPECT_FALSE(IsWindowEnabled(Item(kIdPrinterFw)));
  window_.WaitForJob();

  const std::vector<Shown> shown = watcher.shown();
  for (const Shown& box : shown)
    std::printf("box: %s: %s\n", box.caption.c_str(), box.text.c_str());
  ASSERT_GE(shown.size(), 2u);
  if (refused) {
    // The details follow the message: the file's tag beside the printer's token.
    EXPECT_THAT(shown.back().text, StartsWith("Firmware and Model do not match.\r\n\r\nfile "));
    EXPECT_THAT(shown.back().text, HasSubstr("the printer's model token is"));
  } else {
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].caption, "FIRMWARE");
    EXPECT_EQ(shown[1].text, "Do you want to download firmware?");
    EXPECT_EQ(shown[1].buttons.size(), 2u);  // Yes and No
    EXPECT_EQ(shown[2].caption, "Firmware");
    EXPECT_THAT(shown[2].text, StartsWith("Firmware download completed"));
  }
  EXPECT_EQ(host_.progress(), nullptr);
  EXPECT_TRUE(IsWindowEnabled(Item(kIdPrinterFw)));
}

}  // namespace
