// The records a job is a function of: what the window's controls and FILE OPEN chose, read once
// into a request the job cannot change, and the outcome it hands back. The windows' view model
// builds the requests from its state and keeps what the outcomes say (ui/window_model.h); the
// command builds them from its options and reports the outcomes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/firmware_file.h"
#include "engine/job_window.h"
#include "link/port_config.h"
#include "link/port_names.h"
#include "printer/identify_result.h"

// The port choice: the three lists' entries and the address. Its defaults are the window's at
// start: the USB printer, 115200 baud, the flow list's "DTR/DSR" (which selects XON/XOFF: its
// index goes unchanged into PortConfig), address 0.0.0.0.
struct PortChoice {
  // "COM1" … "LPT3", "USB", "TCP/IP"; from the command also "COM10" and up or a serial device's
  // path ("/dev/ttyUSB0")
  std::string port{kUsbPortItem};
  std::string baudText{kBaudItems[kDefaultBaudIndex]};
  int32_t flowControl = kDefaultFlowIndex;
  uint32_t address = 0;  // the printer's address on TCP/IP
  int32_t tcpPort = kPrinterTcpPort;

  // The baud list's entry as its decimal value.
  int32_t Baud() const;
  // The PortConfig for an exchange with the printer, by the one rule of link/port_config.h.
  PortConfig Config(int32_t baud, int32_t flow) const;
  // The port or address as a technician names it: "TCP/IP 127.0.0.5" on TCP/IP, else the port.
  std::string Text() const;
};

// The file FILE OPEN chose, as it read and scanned it: a view of a FileSelection.
struct ChosenFile {
  std::string path;  // empty: no file chosen
  std::string name;  // without folder
  // The bytes FILE OPEN read, which the jobs judge and send: the path is never read again. The
  // face owns them, for longer than any job runs.
  std::span<const uint8_t> bytes;
  int model = 0;      // ModelCode
  int fmwModel = 0;   // ModelCode from a ".fmw" name
  int kind = 0;       // kMarkedFileKind for a marked file
  std::string tag;    // the model tag that gave model; empty when none did
  bool rm52 = false;  // the scan found the digits 5 and 2 after code 12's tag (FileScan::rm52)
  std::optional<FileRefusal> refusal;  // why FILE OPEN rejected the file it read
};

ChosenFile ChosenFileOf(const FileSelection& selection);

// What the details beside a job's messages name at its start: the port and the file.
MessageFacts FactsOf(const PortChoice& port, const ChosenFile& file);

// What an identification learnt, whatever the job: the printer's token and model, why it failed.
struct PrinterFacts {
  std::string token;  // empty before an identification and after one that failed
  int model = 0;
  std::string exchangeFailure;
};

struct FirmwareRequest {
  PortChoice port;
  ChosenFile file;
  // The job stops short of the transfer, asks nothing, and says what it would send.
  bool dryRun = false;
  // The command's order: the operator is asked once the printer has said it takes the file, so
  // that nobody answers a question about a download the printer then refuses. The window asks
  // first, before any traffic. A marked image is always asked about first: its query already
  // announces the image, and the printer would wait on the question with its download begun.
  bool askOnceAccepted = false;
};

struct FirmwareOutcome {
  // It ended with the completion message, or a dry run found the printer would take the image.
  bool completed = false;
  bool wouldSend = false;  // a dry run found the printer would take the image
  // The answer of the identification, when one ran.
  std::optional<Identification> answer;
  // The ModelCode the file's ".fmw" name gave, when the name rules set one.
  std::optional<int> nameModel;
  bool counted = false;  // a completed download, for the window's firmware counter
  PrinterFacts printer;
  TransferReport transfer;     // of the transfer, when one ran; else as it was
  std::optional<MsgId> shown;  // the message the job ended with, if any
};

struct PatternRequest {
  PortChoice port;
  bool selfMenu = true;  // the pattern ends with the self-test menu; else with a cut
};

struct PatternOutcome {
  bool printed = false;     // the port opened and the pattern went out
  TransferReport transfer;  // how much of it the printer took, when printed
};

struct WirelessRequest {
  PortChoice port;
  ChosenFile file;  // chosen as a module's firmware
};

struct WirelessOutcome {
  bool completed = false;  // it ended with a completion message
  PrinterFacts printer;
  TransferReport transfer;
};

// What the last Ext' Font job did, for a face that reports it.
struct FontDownloadReport {
  bool completed = false;  // it ended with the completion message
  int32_t family = 0;      // the font family code the printer's query gave; 0 when none
  bool scrambled = false;  // the family's payload goes scrambled to this printer
  // The SHA-256 of a scrambled payload that went out: traces hold it in place of its bytes.
  std::string scrambledSha256;
};

struct FontRequest {
  PortChoice port;
  int fileModel = 0;  // the chosen file's ModelCode: a printer of code 4 takes fonts after its own
};

struct FontOutcome {
  FontDownloadReport report;
  PrinterFacts printer;
  TransferReport transfer;
};
