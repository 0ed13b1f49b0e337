// The windows' own view model: the state of the operator window and its operations, which both
// windows (Qt on Linux, the Win32 dialog) mirror on screen. It knows no toolkit: its controls are
// small models (ui/controls.h) and everything a window does for it goes through the WindowHost.
// A button's operation builds the job's request from this state, runs the job on the model's own
// port link and keeps what the job's outcome says.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/firmware_file.h"
#include "engine/job_window.h"
#include "engine/messages.h"
#include "engine/moved_queues.h"
#include "engine/window_host.h"
#include "jobs/job_records.h"
#include "link/port_link.h"
#include "ui/controls.h"
#include "ui/resources.h"
#include "util/device_variables.h"

inline constexpr int32_t kIconResource = 128;
inline constexpr int32_t kLogoBitmap = 161;
// What follows a serial port's name in the port list when the port is there.
inline constexpr std::string_view kPresentPortMark = " \u2022";

class WindowModel {
 public:
  explicit WindowModel(WindowHost& host);
  WindowModel(const WindowModel&) = delete;
  WindowModel& operator=(const WindowModel&) = delete;

  // The window's start-up on the control models, in the window's order. False when a device
  // notification registration failed; its message has been shown and the window works all the
  // same.
  bool Start();
  // The port list's selection changed: enables, disables, shows and hides the port settings.
  void PortSelectionChanged();

  // The buttons. FILE OPEN asks the host for a file and reads it: a printer firmware file under
  // the system's filter entries, a wireless module's firmware under the module entries.
  void OpenFile();
  void DownloadFirmware();
  void DownloadFont();
  void DownloadWirelessFirmware();
  void PrintPattern();
  void ResetCounters();

  // The kind of the chosen file for the window to show beside its path, in the window's language:
  // a wireless module's firmware, or empty for printer firmware and when no file is chosen.
  std::string_view ChosenModuleText() const;

  // Exchange of the two edits bound to state (the file path and the serial settings): true moves
  // the edits' texts into the state, false the state into the edits.
  void UpdateData(bool saveAndValidate);

  // The model of control id of the window's template; id must be one of the template's ids.
  Control& Item(int id);
  const Control& Item(int id) const;
  // The texts of the buttons, edits and labels bound to no other model.
  bool HasText(int id) const { return items_.contains(id); }
  void SetItemText(int id, std::string_view text);
  const std::string& ItemText(int id) const;
  // The port list shows the system's nine serial ports, then the machine's others (COM10 and up
  // on Windows), then the parallel ports, USB and TCP/IP; a serial port that is there is marked
  // (kPresentPortMark after its name).
  ComboBox& PortList() { return portList_; }
  // The port the list's selection stands for, without its mark: "COM3", "TCP/IP"; "" for none.
  std::string SelectedPort() const;
  // The index of port's entry in the port list, or -1.
  int PortIndex(std::string_view port) const;
  ComboBox& BaudList() { return baudList_; }
  ComboBox& FlowList() { return flowList_; }
  IpAddressCtrl& Address() { return address_; }
  CheckBox& SelfTest() { return selfTest_; }
  const StaticPicture& Logo() const { return logo_; }

  // The strip the start-up cuts off (the download counters, their reset, the pattern print and its
  // check box), shown again for a technician who asks for it, or hidden as at start.
  void ShowServiceStrip(bool show);
  // The window's menu entry that shows the strip, in the window's language.
  std::string_view ServiceStripMenuText() const;

  // Set by the window around a job. Whether the operator can use control id now: its model is
  // enabled and, while a job runs, it is none of the buttons that start a job or close the window.
  void SetJobRunning(bool running) { jobRunning_ = running; }
  bool EnabledOnScreen(int id) const;

  // What the technician named for the ports (util/device_variables.h), handed to the window's
  // link: the link reads no environment.
  void SetDevices(DeviceVariables devices) { link_.SetDevices(std::move(devices)); }

  bool Korean() const { return korean_; }
  WindowHost& Host() const { return host_; }

  // The start-up's look for print queues that runs which have ended left away from their port:
  // gives them back and, when there were any, shows one message box naming them.
  void RecoverStrandedQueues();

 private:
  MsgAnswer ShowMessage(MsgId id, std::string_view systemText = {});

  // What the controls and FILE OPEN chose, as a job's request reads them, and what a job learnt.
  PortChoice ChosenPort() const;
  // The port list of this machine, USB selected.
  void FillPortList();
  JobWindow Window() const;
  void KeepPrinter(const PrinterFacts& printer, const TransferReport& transfer);
  void Count(int id, int& counter);

  WindowHost& host_;
  PortLink link_;
  MovedQueues movedQueues_{host_, link_};  // print queues currently moved away from the port
  ComboBox portList_;
  std::vector<std::string> portNames_;  // the port of each of its entries
  ComboBox baudList_;
  // Its index goes unchanged into PortConfig::flowControl, so "DTR/DSR" (1) selects XON/XOFF.
  ComboBox flowList_;
  IpAddressCtrl address_;
  CheckBox selfTest_;  // what the pattern print sends
  StaticPicture logo_;
  // The buttons, edits and labels bound to no member, by id: a text and its state.
  std::map<int, Edit> items_;
  std::string serialInfo_;  // the fixed serial settings shown for a serial port
  bool korean_ = false;
  bool jobRunning_ = false;
  int firmwareCount_ = 0;
  int fontCount_ = 0;
  FileSelection file_;
  PrinterFacts printer_;  // of the last identification
  TransferReport lastTransfer_;
};
