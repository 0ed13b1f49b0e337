/*
 * Reads the command line from one table. ParseCommandLine goes through the words, finds each
 * option's row in kOptions and calls that row's apply function, which checks the value, writes it
 * into the GlobalOptions and returns an empty string, or returns the message that ends the parse.
 * Words that are not options become the command and its arguments. The same rows go out through
 * OptionTable, so text made from them follows the options as parsed. PortFromName and
 * ParsePrinterAddress can also be called on their own for a single value.
 */
#include "cli/options.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "link/port_config.h"
#include "link/port_devices.h"
#include "link/port_names.h"

namespace {

template <size_t N>
bool IsListEntry(const std::array<std::string_view, N>& items, std::string_view value) {
  return std::find(items.begin(), items.end(), value) != items.end();
}

template <size_t N>
std::string NotInList(std::string_view option, std::string_view value,
                      const std::array<std::string_view, N>& items) {
  std::string error = std::string(option) + ": \"" + std::string(value) + "\" is not one of ";
  for (size_t i = 0; i < N; ++i) {
    if (i > 0) error += ", ";
    error += items[i];
  }
  return error;
}

// value as a whole decimal number from least to most, or nullopt.
std::optional<int> NumberFrom(std::string_view value, int least, int most) {
  int n = 0;
  // from_chars takes no leading blank or plus sign and reports overflow. It also stops quietly at
  // the first other character, so "12x" is caught only by comparing stop with the end.
  const auto [stop, failed] = std::from_chars(value.data(), value.data() + value.size(), n);
  if (failed != std::errc() || stop != value.data() + value.size() || n < least || n > most) {
    return std::nullopt;
  }
  return n;
}

std::string ApplyPort(GlobalOptions& options, std::string_view value) {
  std::string why;
  std::optional<std::string> port = PortFromName(value, why);
  // An empty why means the name is simply not a known one, and the list helps; a filled one tells
  // what is wrong with a device path.
  if (!port && !why.empty()) return "--port: " + why;
  if (!port) {
    return NotInList("--port", value, kPortItems) + "; " + std::string(OtherSerialPortsHint());
  }
  options.port = std::move(*port);
  return "";
}

}  // namespace

// Writes why only when a device path fails; an unknown plain name returns nullopt with why
// untouched, so the caller passes it empty to tell the two apart.
std::optional<std::string> PortFromName(std::string_view value, std::string& why) {
  if (!IsDevicePath(value)) return PortNamed(value);
  // Taken as the device it leads to, so that a by-id name and the node itself are one port to the
  // locks and the print queues.
  const Result<std::string, DevicePathError> device = SerialDevicePath(value);
  if (!device) {
    why = device.failure().reason;
    return std::nullopt;
  }
  // The limit is on the device resolved to, not the path typed, and >= leaves one byte of the name
  // field for the ending NUL.
  if (device.value().size() >= sizeof PortConfig{}.name) {
    why = device.value() + " is longer than a port name may be";
    return std::nullopt;
  }
  return device.value();
}

namespace {

std::string ApplyIp(GlobalOptions& options, std::string_view value) {
  const std::optional<PrinterAddress> address = ParsePrinterAddress(value);
  if (!address) {
    return "--ip: \"" + std::string(value) +
           "\" is not an address like 192.168.0.10 (or 192.168.0.10:9101 for another port)";
  }
  // Added, not assigned: each --ip is one more printer, and a repeated address is kept twice.
  options.ips.push_back(*address);
  return "";
}

std::string ApplyBaud(GlobalOptions& options, std::string_view value) {
  if (!IsListEntry(kBaudItems, value)) {
    return NotInList("--baud", value, kBaudItems);
  }
  options.baud = value;
  return "";
}

std::string ApplyLang(GlobalOptions& options, std::string_view value) {
  if (value != "ko" && value != "en") return "--lang: use ko or en";
  options.korean = value == "ko" ? 1 : 0;
  return "";
}

// Options without a value have the same signature so that the table can hold them;
// ParseCommandLine passes them an empty view.
std::string ApplyYes(GlobalOptions& options, std::string_view) {
  options.yes = true;
  return "";
}

std::string ApplyNoSelf(GlobalOptions& options, std::string_view) {
  options.noSelf = true;
  return "";
}

std::string ApplyModule(GlobalOptions& options, std::string_view value) {
  if (value != "bluetooth" && value != "wifi") return "--module: use bluetooth or wifi";
  options.module = value;
  return "";
}

std::string ApplyDryRun(GlobalOptions& options, std::string_view) {
  options.dryRun = true;
  return "";
}

std::string ApplyJson(GlobalOptions& options, std::string_view) {
  options.json = true;
  return "";
}

std::string ApplyTrace(GlobalOptions& options, std::string_view value) {
  if (value.empty()) return "--trace: name a file";
  options.tracePath = value;
  return "";
}

std::string ApplyShow(GlobalOptions& options, std::string_view value) {
  // One character exactly, so "0" and "10" are refused and '7' - '0' gives 7.
  if (value.size() != 1 || value[0] < '1' || value[0] > '9') {
    return "--show: \"" + std::string(value) + "\" is not a font family code 1 to 9";
  }
  options.showFamily = value[0] - '0';
  return "";
}

std::string ApplyExport(GlobalOptions& options, std::string_view value) {
  if (value.empty()) return "--export: name a folder";
  options.exportDir = value;
  return "";
}

std::string ApplyTargets(GlobalOptions& options, std::string_view value) {
  if (value.empty()) return "--targets: name a file";
  options.targetsPath = value;
  return "";
}

std::string ApplyFromDiscover(GlobalOptions& options, std::string_view value) {
  if (value.empty()) return "--from-discover: name a file";
  options.discoverPath = value;
  return "";
}

std::string ApplyParallel(GlobalOptions& options, std::string_view value) {
  constexpr int kMost = 64;
  const std::optional<int> n = NumberFrom(value, 1, kMost);
  if (!n) {
    return "--parallel: \"" + std::string(value) + "\" is not a number from 1 to " +
           std::to_string(kMost);
  }
  options.parallel = *n;
  return "";
}

std::string ApplyProgress(GlobalOptions& options, std::string_view value) {
  if (value != "json") return "--progress: the one form is json";
  options.progressJson = true;
  return "";
}

std::string ApplySerial(GlobalOptions& options, std::string_view) {
  options.serial = true;
  return "";
}

std::string ApplyConfirm(GlobalOptions& options, std::string_view) {
  options.confirm = true;
  return "";
}

std::string ApplyConfirmTimeout(GlobalOptions& options, std::string_view value) {
  // Stored before the check: a bad value also clears an earlier good one, but the error returned
  // ends the parse.
  options.confirmTimeoutSeconds = NumberFrom(value, 1, 3600);
  if (!options.confirmTimeoutSeconds) {
    return "--confirm-timeout: \"" + std::string(value) + "\" is not a number of seconds 1 to 3600";
  }
  return "";
}

std::string ApplyHelp(GlobalOptions& options, std::string_view) {
  options.help = true;
  return "";
}

std::string ApplyVersion(GlobalOptions& options, std::string_view) {
  options.version = true;
  return "";
}

// Each row gives name, argument, help, apply function, commands and alias, the last two optional.
// An empty argument is what makes ParseCommandLine take no value, and commands is a list parted by
// single blanks; --help gives it as "" only to reach the alias behind it.
constexpr std::array kOptions{
    OptionRow{"--port", "NAME",
              "the port: COM1..COM256, LPT1..LPT3, USB or TCP/IP, in any case, or on Linux a "
              "serial device's path (default USB)",
              ApplyPort},
    OptionRow{"--ip", "A.B.C.D[:PORT]",
              "the printer's address (port 9100 unless :PORT), implies --port TCP/IP; again: one "
              "more printer",
              ApplyIp},
    OptionRow{"--baud", "N", "serial baud rate: 9600, 19200, 38400, 57600, 115200 (default)",
              ApplyBaud},
    OptionRow{"--lang", "ko|en", "the language of the messages (default: from the locale)",
              ApplyLang},
    OptionRow{"--yes", "", "answer Yes to every question", ApplyYes},
    OptionRow{"--dry-run", "",
              "firmware: identify the printer and judge the file, but send nothing", ApplyDryRun,
              "firmware"},
    OptionRow{"--no-self", "", "pattern: end with a cut instead of the printer's self-test menu",
              ApplyNoSelf, "pattern"},
    OptionRow{"--module", "MODULE",
              "wireless: bluetooth or wifi, the module whose firmware FILE is", ApplyModule,
              "wireless"},
    OptionRow{"--json", "", "end with a JSON report on standard output", ApplyJson},
    OptionRow{"--trace", "FILE", "write every byte sent and received to FILE", ApplyTrace},
    OptionRow{"--show", "FAMILY", "fonts: draw TEXT as font family FAMILY (1 to 9) prints it",
              ApplyShow, "fonts"},
    OptionRow{"--export", "DIR",
              "fonts: write each font image and a PNG sheet of its glyphs to DIR", ApplyExport,
              "fonts"},
    OptionRow{"--targets", "FILE", "run on each printer FILE names, an address or port a line",
              ApplyTargets, "firmware font"},
    OptionRow{"--from-discover", "FILE",
              "run on each printer of a list `vantorn discover --json` wrote", ApplyFromDiscover,
              "firmware font"},
    OptionRow{"--parallel", "N", "with several printers: at most N at once (default 8)",
              ApplyParallel, "firmware font"},
    OptionRow{"--progress", "json", "write each progress step as a JSON line to standard error",
              ApplyProgress, "firmware font wireless"},
    OptionRow{"--serial", "", "discover: also look for printers on the serial ports at --baud",
              ApplySerial, "discover"},
    OptionRow{"--confirm", "",
              "firmware, font, wireless: wait for the printer's restart, identify it again",
              ApplyConfirm, "firmware font wireless"},
    OptionRow{"--confirm-timeout", "SECONDS",
              "--confirm: how long to wait (default 120, 180 for WiFi module firmware)",
              ApplyConfirmTimeout, "firmware font wireless"},
    OptionRow{"--help", "", "show this help; after a command, that command's help", ApplyHelp, "",
              "-h"},
    OptionRow{"--version", "", "show the version", ApplyVersion},
};

const OptionRow* FindOption(std::string_view name) {
  for (const OptionRow& row : kOptions) {
    // Whole names only: --ver does not find --version.
    if (row.name == name || (!row.alias.empty() && row.alias == name)) return &row;
  }
  return nullptr;
}

}  // namespace

std::string PrinterAddress::Text() const {
  const std::string text = FormatIpAddress(address);
  return port == kPrinterTcpPort ? text : text + ":" + std::to_string(port);
}

std::optional<PrinterAddress> ParsePrinterAddress(std::string_view text) {
  const size_t colon = text.find(':');
  const std::optional<uint32_t> address = ParseIpAddress(text.substr(0, colon));
  if (!address) return std::nullopt;
  PrinterAddress printer{*address};
  if (colon == std::string_view::npos) return printer;
  const std::optional<int> port = NumberFrom(text.substr(colon + 1), 1, 65535);
  if (!port) return std::nullopt;
  printer.port = *port;
  return printer;
}

std::span<const OptionRow> OptionTable() {
  return kOptions;
}

bool IsOptionOf(const OptionRow& option, std::string_view command) {
  // Compares whole words, so "font" is not found in "fonts". For "firmware font" the first blank
  // is at 8 and rest becomes "font"; at the last word rest is emptied to end the loop. A row
  // without commands gives false for every command.
  for (std::string_view rest = option.commands; !rest.empty();) {
    const size_t blank = rest.find(' ');
    if (rest.substr(0, blank) == command) return true;
    rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
  }
  return false;
}

std::string OptionName(const OptionRow& option) {
  if (option.alias.empty()) return std::string(option.name);
  return std::string(option.alias) + ", " + std::string(option.name);
}

// Options may stand before, between or after the plain words. On an error the options hold what
// was applied up to there, so error has to be looked at first.
ParsedCommandLine ParseCommandLine(std::span<const std::string> arguments) {
  ParsedCommandLine parsed;
  GlobalOptions& options = parsed.options;
  // One entry for each word, at the same index: an option and the value word after it both get the
  // option's full name, so -h is noted as --help.
  parsed.wordOptions.resize(arguments.size());
  bool optionsEnded = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    // A lone "-" has one character and counts as a plain word, as does an empty one.
    if (optionsEnded || word.size() < 2 || word.front() != '-') {
      if (options.command.empty()) {
        options.command = word;
      } else {
        options.arguments.push_back(word);
      }
      continue;
    }
    // Only the first "--" ends the options; a second is a plain word by then.
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    // Split at the first '=', so a value may hold more of them.
    const size_t equals = word.find('=');
    const std::string_view name = std::string_view(word).substr(0, equals);
    const OptionRow* row = FindOption(name);
    if (row == nullptr) {
      parsed.error = "unknown option " + std::string(name);
      return parsed;
    }
    parsed.wordOptions[i] = row->name;
    std::string_view value;
    if (row->argument.empty()) {
      // Even an empty value is refused here, as in --yes=.
      if (equals != std::string::npos) {
        parsed.error = std::string(name) + " takes no value";
        return parsed;
      }
    } else if (equals != std::string::npos) {
      // --trace= gives an empty value and leaves its refusal to ApplyTrace.
      value = std::string_view(word).substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      // The next word is the value whatever it looks like: after --trace, --json would be a file
      // name. Moving i on keeps the loop from reading it again.
      value = arguments[++i];
      parsed.wordOptions[i] = row->name;
    } else {
      parsed.error = std::string(name) + " needs " + std::string(row->argument);
      return parsed;
    }
    parsed.error = row->apply(options, value);
    if (!parsed.error.empty()) return parsed;
  }
  return parsed;
}
