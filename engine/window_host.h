// Everything a window does for a job and for the windows' view model, behind one seam: the Qt
// window, the Win32 window, the console of the `vantorn` command and the tests each provide it, so
// nothing below the faces touches a toolkit.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "engine/progress_text.h"

// The caption of the application's own message box.
inline constexpr char kApplicationTitle[] = "Vantorn Program " VANTORN_VERSION;

// The warning icon is the exclamation icon and the error icon the stop icon, as on the system the
// messages were written for.
enum class MsgIcon { None, Exclamation, Stop, Information, Question };
enum class MsgButtons { Ok, YesNo };

struct MsgStyle {
  MsgIcon icon = MsgIcon::None;
  MsgButtons buttons = MsgButtons::Ok;
  bool operator==(const MsgStyle&) const = default;
};

enum class MsgAnswer { Ok, Yes, No };

// What the operator chose in the open-file dialog: the file, and the entry of the filter it was
// chosen under, counting from 0.
struct FileChoice {
  // Implicit, so that a path alone reads as a choice under the first entry.
  // NOLINTNEXTLINE(google-explicit-constructor)
  FileChoice(std::string chosenPath, int entry = 0)
      : path(std::move(chosenPath)), filterEntry(entry) {}
  std::string path;
  int filterEntry = 0;
};

// The four kinds of device whose arrival and removal the window registers for, in registration
// order.
enum class DeviceClass { Usb, Disk, Hid, Network };

class WindowHost {
 public:
  virtual ~WindowHost() = default;

  // A modal message box owned by the main window. Returns Ok for an OK box, Yes or No for a
  // Yes/No box. details: what a technician needs to act on the message (the device and the
  // system's reason, the bytes the printer took, the model tags compared), or empty; a window
  // offers it as the box's details, a console prints it below the message.
  virtual MsgAnswer MessageBox(const std::string& text, const std::string& caption, MsgStyle style,
                               const std::string& details) = 0;
  // The application's own message box, captioned kApplicationTitle.
  virtual MsgAnswer AppMessageBox(const std::string& text, MsgStyle style,
                                  const std::string& details) = 0;

  virtual void BeginWaitCursor() = 0;
  virtual void EndWaitCursor() = 0;

  // The standard open-file dialog. filter: "Label|*.a;*.b|Label|*.c||", its first entry selected.
  // The chosen file and entry, or nullopt when the operator cancels.
  virtual std::optional<FileChoice> OpenFileDialog(const std::string& filter) = 0;

  // The modeless progress window shown while a payload is sent; at most one exists at a time.
  virtual void ProgressCreate() = 0;
  virtual void ProgressSetRange(int lower, int upper) = 0;
  virtual void ProgressSetPos(int position) = 0;
  virtual void ProgressDestroy() = 0;
  // The bytes sent so far of total, after each position, with how fast they go and the time left
  // as the transfer's one clock tells them (PaceOf; nullopt until it can): the line under a
  // window's bar, the console's progress line.
  virtual void ProgressBytes(int64_t /*sent*/, int64_t /*total*/,
                             const std::optional<TransferPace>& /*pace*/) {}
  // The printer takes nothing but is still there (writing its flash, printing): the transfer waits
  // for it, and has waited `idle` so far. Told again each time the whole seconds change; the next
  // ProgressBytes with more taken ends the wait.
  virtual void ProgressBusy(std::chrono::seconds /*idle*/) {}
  // The transfer has ended, before the window goes: whether the printer took every byte, and how
  // many it took of the total (as ProgressBytes counts them). For a face that reports it (the
  // console's JSON lines); a window says it with the message that follows.
  virtual void ProgressEnded(int64_t /*taken*/, int64_t /*total*/, bool /*tookAll*/) {}

  // What the job waits on while the window would otherwise show nothing: the printer's answer to a
  // question, up to the read's 3 s. A window shows text in the progress window's line, opening that
  // window for it when none is open; an empty text ends the wait and closes a window opened for
  // it. A console has its own lines for a wait.
  virtual void ShowStatus(const std::string& /*text*/) {}

  // Delivers the window messages waiting now, so windows repaint during a long transfer.
  virtual void PumpMessages() = 0;

  virtual void ShowAbout() = 0;

  // Registers the window for arrival and removal notices of one device class. 0 on success, else
  // the system's error code. Nothing acts on the notices, so a face without a window has nothing
  // to register.
  virtual int RegisterDeviceNotification(DeviceClass) { return 0; }

  // True once the operator has asked the running job to stop (the console's Ctrl-C). A job asks
  // before it sends an image, and ends on its ordinary way out; a window stops no job.
  virtual bool StopRequested() { return false; }

  // A note for a technician reading a log, such as why no print queue was moved; no window shows
  // it.
  virtual void Diagnostic(const std::string&) {}
};
