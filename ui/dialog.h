// The main dialog: all state of a run of the tool. The window and the `vantorn` command are two
// faces of this one object; its operations are members, defined in the folder of their subsystem,
// and everything they need from a window goes through the WindowHost.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "link/port_link.h"
#include "ui/controls.h"
#include "ui/messages.h"
#include "ui/window_host.h"

inline constexpr int32_t kIconResource = 128;
inline constexpr int32_t kLogoBitmap = 161;

class CVANTORNDlg {
 public:
  // The entries of the three lists, in list order; the window and the command line offer exactly
  // these.
  static constexpr std::array<std::string_view, 14> kPortItems{
      "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
      "COM8", "COM9", "LPT1", "LPT2", "LPT3", "USB",  "TCP/IP"};
  static constexpr std::array<std::string_view, 5> kBaudItems{"9600", "19200", "38400", "57600",
                                                              "115200"};
  static constexpr std::array<std::string_view, 3> kFlowItems{"NONE", "DTR/DSR", "XON/OFF"};

  explicit CVANTORNDlg(WindowHost& host);
  CVANTORNDlg(const CVANTORNDlg&) = delete;
  CVANTORNDlg& operator=(const CVANTORNDlg&) = delete;

  // The state part of the window's start-up: the lists, the counters, the language, the check box
  // and the IP address.
  void OnInitDialog();

  // Shows message id in the language m_bKorean selects; returns the operator's answer.
  MsgAnswer ShowMessage(MsgId id);

  // The PortConfig for an exchange with the printer, filled by the one rule from the current text
  // of m_cbPort and the address in m_ipAddr. portName is the caller's port text (m_strPort).
  PortConfig PortConfigFor(std::string_view portName, int32_t baud, int32_t flowControl) const;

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
  std::string m_strFileName;    // chosen file without folder; emptied when FILE OPEN rejects it
  std::string m_strFilePath;    // full path of the chosen file; empty stops the jobs
  std::string m_strSerialInfo;  // the fixed serial settings shown for a serial port
  std::string m_strWinPort;     // the selected port text plus ':', for the print queue moves
  std::string m_strPortItem;    // scratch copy of the selected port text
  int m_nFileModel = 0;         // ModelCode of the chosen file
  int m_nFmwModel = 0;          // ModelCode from a ".fmw" name, always equal to m_nFileModel
  int16_t m_bKorean = 0;        // nonzero: messages in Korean
  uint32_t m_nQueueCount = 0;   // print queues currently moved away from the port
  std::array<std::string, 256> m_strQueueNames;  // entries 0 to m_nQueueCount - 1 are valid
  int m_nDownloadMode = 0;  // running job: 4 firmware, 5 font, 13 wireless module
  int m_nPrinterModel = 0;  // ModelCode of the attached printer, from its identification
  int m_nFirmwareCount = 0;
  int m_nFontCount = 0;
  CheckBox m_chkSelf;  // what the pattern print sends
  StaticPicture m_stLogo;
  int m_nFileKind = 0;  // 100: a marker file not of the tagged image size; 0 otherwise
};
