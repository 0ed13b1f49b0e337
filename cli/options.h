// The global options of the `vantorn` command. Most of them set a control of the dialog, as the
// operator would in the window.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/port_config.h"
#include "link/port_names.h"

// A printer on TCP/IP as --ip or a --targets line names it: "A.B.C.D", or "A.B.C.D:PORT" for a
// print server that serves several printers on ports 9101, 9102...
struct PrinterAddress {
  uint32_t address = 0;
  int32_t port = kPrinterTcpPort;
  // "A.B.C.D", with ":PORT" only when it is not 9100.
  std::string Text() const;
};
std::optional<PrinterAddress> ParsePrinterAddress(std::string_view text);

// The port a technician's name names, as --port and a --targets line take it: an entry of the
// port list in any case, any other COM port the system numbers (COM10 to COM256), or a serial
// device's path (Linux), taken as the device it leads to. nullopt when it names none; why then
// says what is wrong with a device path (empty for a name that is no port at all).
std::optional<std::string> PortFromName(std::string_view value, std::string& why);

struct GlobalOptions {
  std::optional<std::string> port;  // an entry of the port list; unset keeps the window's default
  std::optional<std::string> baud;  // an entry of the baud list
  std::optional<int16_t> korean;    // --lang: overrides the locale's choice
  bool yes = false;
  bool dryRun = false;
  bool noSelf = false;  // the pattern print's check box cleared
  std::string module;   // --module: "bluetooth" or "wifi", empty when not given
  bool json = false;
  std::string tracePath;
  std::optional<int> showFamily;  // fonts --show: the font family whose glyphs are drawn
  std::string exportDir;          // fonts --export
  // Every --ip in order: one names the printer of a single run, more make a run of several, as
  // do --targets FILE and --from-discover FILE.json, at most --parallel N at once. --progress
  // json: the progress as JSON lines.
  std::vector<PrinterAddress> ips;
  std::string targetsPath;
  std::string discoverPath;
  int parallel = 8;
  bool progressJson = false;
  bool serial = false;   // discover: also the serial ports
  bool confirm = false;  // after a download, wait for the printer and identify it again
  std::optional<int> confirmTimeoutSeconds;  // unset: the job's own default
  bool help = false;
  bool version = false;
  std::string command;                 // empty when none was given
  std::vector<std::string> arguments;  // the command's own arguments

  // The printer's address for a run of one: the last --ip given.
  std::optional<PrinterAddress> Ip() const {
    return ips.empty() ? std::nullopt : std::optional<PrinterAddress>(ips.back());
  }
};

struct OptionRow {
  std::string_view name;      // "--port"
  std::string_view argument;  // "NAME"; empty for a flag
  std::string_view help;
  // Stores value (empty for a flag); returns a usage error, or "" when it is good.
  std::string (*apply)(GlobalOptions& options, std::string_view value);
  // The commands the option is for, as "firmware font"; empty for one every command takes.
  std::string_view commands = {};
  std::string_view alias = {};  // a short spelling, "-h"; empty for none
};

std::span<const OptionRow> OptionTable();

// Whether option is for command alone (and perhaps a few more), not for every command.
bool IsOptionOf(const OptionRow& option, std::string_view command);

// How help names the option: "--port", or with its short spelling "-h, --help".
std::string OptionName(const OptionRow& option);

struct ParsedCommandLine {
  GlobalOptions options;
  std::string error;  // a usage error, "" when the line is good
  // For each word of the line, the option it belongs to (the row's name, "--port" for
  // "--port=USB" as for "--port" and "USB"); empty for the command, its arguments and "--".
  std::vector<std::string_view> wordOptions;
};

// Options may come before or after the command, as "--name value" or "--name=value"; any other
// word starting with '-' is an unknown option. The first word that is not an option is the command
// and the words after it its arguments. "--" ends the options.
ParsedCommandLine ParseCommandLine(std::span<const std::string> arguments);
