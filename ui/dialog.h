// The main dialog: all state of a run of the tool. The window and the `vantorn` command are two
// faces of this one object; its operations are members, defined in the folder of their subsystem,
// and everything they need from a window goes through the WindowHost.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/job_window.h"
#include "engine/messages.h"
#include "engine/moved_queues.h"
#include "engine/window_host.h"
#include "jobs/job_records.h"
#include "link/port_config.h"
#include "link/port_link.h"
#include "link/port_names.h"
#include "ui/controls.h"
#include "ui/resources.h"

inline constexpr int32_t kIconResource = 128;
inline constexpr int32_t kLogoBitmap = 161;

// What an operator sets in the window before pressing a button, for a face that sets it for them:
// each present field selects its list entry or fills its field.
struct WindowChoices {
  std::optional<std::string> port;  // an entry of the port list
  std::optional<uint32_t> address;  // the printer's address on TCP/IP
  std::optional<int32_t> tcpPort;
  std::optional<std::string> baud;  // an entry of the baud list
  std::optional<int16_t> korean;    // the messages' language
};

class CVANTORNDlg {
 public:
  // m_nFileKind of a file carrying the marker, sent whole in the raw form.
  static constexpr int kMarkedFile = kMarkedFileKind;

  explicit CVANTORNDlg(WindowHost& host);
  CVANTORNDlg(const CVANTORNDlg&) = delete;
  CVANTORNDlg& operator=(const CVANTORNDlg&) = delete;

  // The window's start-up on the control models, in the window's order. False when a device
  // notification registration failed; its message has been shown and the window works all the
  // same.
  bool OnInitDialog();

  // The port list's selection changed: enables, disables, shows and hides the port settings.
  void OnSelchangePort();

  // The buttons' handlers.
  void OnFileOpen();
  // FILE OPEN's selection of the file at path, without the file dialog: false when the file could
  // not be read (its message has been shown); a file the scan rejects is read but not chosen.
  bool SelectFirmwareFile(const std::string& path);
  // FILE OPEN's selection of the file at path as the firmware of a wireless module (moduleModel
  // 50 Bluetooth, 51 WiFi), as the operator says it is: the file checks only, no tag scan. False
  // when the file could not be read (its message has been shown).
  bool SelectModuleFile(const std::string& path, int moduleModel);
  // The kind of the chosen file for the window to show beside its path, in the dialog's language:
  // a wireless module's firmware, or empty for printer firmware and when no file is chosen.
  std::string_view ChosenModuleText() const;
  // "File Open Failed." with the file and why, for every reader of a chosen file.
  void ShowFileOpenFailed(const std::string& path, const std::string& why);
  void OnPrinterFw();
  // The Printer F/W job: true when it ended with the completion message.
  bool DownloadPrinterFirmware();
  void OnExtFont();
  // The Ext' Font job, with what it did.
  FontDownloadReport DownloadExtFont();
  void OnWirelessFw();
  // The Wireless F/W job: true when it ended with a completion message.
  bool DownloadWirelessFirmware();
  void OnPatternPrint();
  // The pattern print: false when the port did not open (its message has been shown); else
  // m_lastTransfer says how much of it the printer took.
  bool PrintPattern();
  void OnResetCounters();

  // Dialog data exchange of the two edits bound to text members: true moves the edits' texts into
  // the members, false the members into the edits.
  void UpdateData(bool saveAndValidate);

  // The model of control id of dialog 102 (the member bound to it, if any); id must be one of the
  // template's ids.
  Control& GetDlgItem(int id);
  const Control& GetDlgItem(int id) const;
  void SetDlgItemText(int id, std::string_view text);
  const std::string& GetDlgItemText(int id) const;

  // The strip the start-up cuts off (the download counters, their reset, the pattern print and its
  // check box), shown again for a technician who asks for it, or hidden as at start.
  void ShowServiceStrip(bool show);
  // The window's menu entry that shows the strip, in the dialog's language.
  std::string_view ServiceStripMenuText() const;

  // Whether the operator can use control id now: its model is enabled and, while a job runs, it
  // is none of the buttons that start a job or close the window. A second job started from inside
  // a transfer that drains window messages would close the first one's port.
  bool EnabledOnScreen(int id) const;

  // Shows message id in the language m_bKorean selects, with the system's text of an error
  // appended where the message carries one, and MessageDetails(id) as the box's details; returns
  // the operator's answer.
  MsgAnswer ShowMessage(MsgId id, std::string_view systemText = {});
  MsgAnswer ShowMessageWithDetails(MsgId id, std::string_view systemText,
                                   const std::string& details);
  // What a technician needs beside message id to act on it, from what the dialog knows when it is
  // shown: the port's device and the system's reason for a port that did not open, the file's
  // model tag and the printer's model token for a refusal, the bytes the printer took and how the
  // link ended for a communication error; empty for the rest.
  std::string MessageDetails(MsgId id) const;

  // The download jobs' reading of the port choice: the selected port entry into m_strPortItem and
  // m_strPort, the selected baud entry into m_strBaud; returns the baud as its decimal value.
  int32_t ReadPortChoice();

  // The PortConfig for an exchange with the printer, filled by the one rule from the current text
  // of m_cbPort and the address in m_ipAddr (at m_nTcpPort). portName is the caller's port text
  // (m_strPort).
  PortConfig PortConfigFor(std::string_view portName, int32_t baud, int32_t flowControl) const;

  // The identification of printer/identify_result.h on the port portName names, from the dialog's
  // state and kept in it (m_nPrinterModel, m_strPrinterToken, m_strExchangeFailure): see
  // ui/printer_queries.h. bootFlag becomes 1 for a printer in recovery mode, 0 otherwise; on a link
  // failure it is left as the caller set it, as is fontFamily unless the font rules chose one.
  Identification IdentifyPrinter(const std::string& portName, int32_t baud, int32_t jobKind,
                                 int32_t& bootFlag);
  Identification IdentifyMarkedPrinter(const std::string& portName, int32_t baud, int32_t jobKind);
  Identification QueryFontCapability(const std::string& portName, int32_t baud, int32_t jobKind,
                                     int32_t& fontFamily, int32_t& bootFlag);

  // The window's side of a job: what the controls and FILE OPEN chose, as a request reads them,
  // and what a job learnt, kept as the window's state. Defined in ui/job_adapters.cpp.
  void Choose(const WindowChoices& choices);
  PortChoice ChosenPort() const;
  ChosenFile ChosenFileState() const;
  MessageFacts Facts() const;
  // The dialog's host and language, with the facts the details beside its messages name.
  JobWindow Window() const;
  // Keeps what a job's window learnt: the printer's token and model, why an exchange failed, the
  // last transfer.
  void KeepFacts(const MessageFacts& facts);
  void KeepPrinter(const PrinterFacts& printer, const TransferReport& transfer);
  FirmwareRequest MakeFirmwareRequest(bool dryRun) const;
  void ApplyFirmwareOutcome(const FirmwareOutcome& outcome);
  WirelessRequest MakeWirelessRequest() const;
  void ApplyWirelessOutcome(const WirelessOutcome& outcome);
  FontRequest MakeFontRequest() const;
  void ApplyFontOutcome(const FontOutcome& outcome);
  PatternRequest MakePatternRequest() const;
  void ApplyPatternOutcome(const PatternOutcome& outcome);

  // The start-up's look for print queues that runs which have ended left away from their port:
  // gives them back and, when there were any, shows one message box naming them.
  void RecoverStrandedQueues();

  // Send a payload to the printer in blocks while the progress window advances: TransferImage as
  // one download frame (mode byte from jobKind and modeBase), TransferRawImage without a frame.
  // The bytes written: a whole frame is length + 7, a whole raw image length; 0 when the port did
  // not open or the payload cannot be sent (a raw image under 8 bytes, a frame longer than its
  // length field holds, a negative length), each after its message.
  int32_t TransferImage(const std::string& portName, int32_t baud, int32_t jobKind,
                        int32_t modeBase, const uint8_t* payload, int32_t length);
  int32_t TransferRawImage(const std::string& portName, int32_t baud, int32_t jobKind,
                           int32_t modeBase, const uint8_t* payload, int32_t length);

  WindowHost& m_host;

  // The data members, in the order and with the defaults every operation relies on.
  int32_t m_hIcon = 0;    // icon resource id
  ComboBox m_cbPort;      // index 0-8 serial, 9-11 parallel, 12 USB, 13 TCP/IP
  std::string m_strPort;  // the port text handed to identification and transfer
  std::string m_strBaud;  // the selected baud text, read as a number by the jobs
  ComboBox m_cbBaud;
  // Its index goes unchanged into PortConfig::flowControl, so "DTR/DSR" (1) selects XON/XOFF.
  ComboBox m_cbFlow;
  std::string m_strIPDefault;
  IpAddressCtrl m_ipAddr;
  // The window always reaches port 9100; the command may name another, for a print server with
  // several ports.
  int32_t m_nTcpPort = kPrinterTcpPort;
  std::string m_strFileName;    // chosen file without folder; emptied when FILE OPEN rejects it
  std::string m_strFilePath;    // full path of the chosen file; empty stops the jobs
  std::string m_strSerialInfo;  // the fixed serial settings shown for a serial port
  std::string m_strPortItem;    // scratch copy of the selected port text
  int m_nFileModel = 0;         // ModelCode of the chosen file
  int m_nFmwModel = 0;          // ModelCode from a ".fmw" name, always equal to m_nFileModel
  int16_t m_bKorean = 0;        // nonzero: messages in Korean
  MovedQueues m_movedQueues{m_host};  // print queues currently moved away from the port
  int m_nDownloadMode = 0;            // running job: 4 firmware, 5 font, 13 wireless module
  int m_nPrinterModel = 0;            // ModelCode of the attached printer, from its identification
  int m_nFirmwareCount = 0;
  int m_nFontCount = 0;
  CheckBox m_chkSelf;  // what the pattern print sends
  StaticPicture m_stLogo;
  int m_nFileKind = 0;  // 100: a marker file not of the tagged image size; 0 otherwise

  // The buttons, edits and labels of dialog 102 bound to no member, by id: a text and its state.
  std::map<int, Edit> m_items;
  bool m_bJobRunning = false;  // set by the window around a button's handler
  TransferReport m_lastTransfer;
  std::string m_strFileTag;       // the model tag that gave m_nFileModel; empty when none did
  std::string m_strPrinterToken;  // the model token of the last identification; empty before
  std::string
      m_strExchangeFailure;  // why the last identification failed, for its message's details
  // The file as FILE OPEN read it, which the jobs judge and send: the path is never read again,
  // so a file replaced after the choice cannot go out in place of the one checked.
  std::vector<uint8_t> m_fileBytes;
  // FILE OPEN's scan found the digits 5 and 2 after code 12's tag (FileScan::rm52): the firmware
  // rules let the file go to a printer of code 10. Describes the chosen file only.
  bool m_bFileRm52 = false;
};
