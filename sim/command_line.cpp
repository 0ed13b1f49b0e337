/*
 * Turns the simulator's arguments into a CommandLine and writes its help text, both from one
 * table, so a row added to kOptionRows is parsed and listed alike. ParseCommandLine looks up the
 * row for each argument, takes the next argument as its value where the row asks for one, and
 * calls the row's apply function, which stores the value in a shared Parsing. An apply function
 * reports failure as a non-empty string, and the first one ends the parse. Rules between options,
 * such as a hold without its trigger, wait until all arguments are read, so options may come in
 * any order.
 */
#include "sim/command_line.h"

#include <algorithm>
#include <charconv>
#include <iomanip>
#include <limits>
#include <sstream>

#include "fonts/catalogue.h"

namespace sim {

namespace {

const char kHead[] =
    "usage: vantorn-printer-sim (--tcp ADDR [--port N] | --pty [--link PATH]) [options]\n"
    "\n"
    "A simulated receipt printer. Prints \"listening on ADDR:PORT\" (TCP) or the slave's path\n"
    "(pseudo-terminal), serves until SIGINT or SIGTERM, then prints one line per download\n"
    "frame received, ending in \"wireless module\" for a wireless module's firmware; for a\n"
    "font download it adds which font of the catalogue it is.\n"
    "\n";

// Accepts the text only when from_chars consumes all of it and the value lies in [min, max]: "12x"
// stops at the x, and empty text or a number too large for Number sets the error code. On failure
// *out keeps what it held, so a default survives.
template <typename Number>
bool ParseNumber(std::string_view text, Number min, Number max, Number* out) {
  Number value{};
  const char* end = text.data() + text.size();
  const auto [stop, failed] = std::from_chars(text.data(), end, value);
  if (failed != std::errc() || stop != end || value < min || value > max) return false;
  *out = value;
  return true;
}

// Pairs of hex digits; spaces between bytes are allowed for readability.
bool ParseHex(std::string_view text, std::vector<uint8_t>* out) {
  // Spaces are dropped before pairing, so "3b 31" and "3b31" both give the bytes 3b 31. Empty text
  // succeeds with no bytes, and callers that need at least one byte check for that themselves.
  std::string digits;
  for (const char c : text) {
    if (c != ' ') digits += c;
  }
  if (digits.size() % 2 != 0) return false;
  out->clear();
  for (size_t i = 0; i < digits.size(); i += 2) {
    uint8_t byte = 0;
    const char* first = digits.data() + i;
    // The stop check matters as much as the error code: for "3g" from_chars succeeds with 3 but
    // stops after one digit. A "0x" prefix is refused the same way, as it stops at the x.
    const auto [stop, failed] = std::from_chars(first, first + 2, byte, 16);
    if (failed != std::errc() || stop != first + 2) return false;
    out->push_back(byte);
  }
  return true;
}

// The command line as the options build it, and what the checks after them need to know.
struct Parsing {
  CommandLine result;
  // Set by ParseCommandLine before each apply call. It views the name in the option table, which
  // lasts as long as the program.
  std::string_view option;  // the option being applied, which its errors name
  // This and the flags below record that an option was typed, which the stored value can't show
  // when it equals the default, as with "--port 9100" or "--busy-hold 0".
  bool pty = false;
  bool linkGiven = false;
  bool portGiven = false;
  bool xoffHoldGiven = false;
  bool busyHoldGiven = false;

  Options& o() { return result.options; }
};

// One option of the command line. An empty argument is also what tells the parser not to consume
// the next word. apply is a plain function pointer, so lambdas in the table can't capture;
// whatever they need comes through Parsing.
struct OptionRow {
  std::string_view name;      // "--port"
  std::string_view argument;  // "N"; empty for a flag
  // Each line after the first goes on a line of its own, under the first.
  std::string_view help;
  // Stores value (empty for a flag); returns a usage error, or "" when it is good.
  std::string (*apply)(Parsing& parsing, std::string_view value);
};

// Both bounds and the target must have the same type, since Number is deduced from all three;
// hence casts such as uint16_t{1} in the rows.
template <typename Number>
std::string NumberInto(Parsing& p, std::string_view value, Number min, Number max, Number* out) {
  if (ParseNumber(value, min, max, out)) return "";
  return std::string(p.option) + ": not a valid number: " + std::string(value);
}

// Small enough that the milliseconds never overflow a clock's nanoseconds.
constexpr int64_t kMostMilliseconds = std::numeric_limits<int64_t>::max() / 1000;

// On an error out is set to 0 milliseconds, which does no harm because ParseCommandLine then
// discards the whole result.
std::string MillisecondsInto(Parsing& p, std::string_view value, std::chrono::milliseconds& out) {
  int64_t ms = 0;
  std::string error = NumberInto(p, value, int64_t{0}, kMostMilliseconds, &ms);
  out = std::chrono::milliseconds(ms);
  return error;
}

// The rows that only store their value, one form for each kind of value.
template <std::string Options::*field>
std::string SetText(Parsing& p, std::string_view value) {
  // The member pointer is a template argument, so each field gets a function of its own with
  // exactly the signature OptionRow::apply needs. The assignment copies the text, so the options
  // don't depend on the argument strings.
  p.o().*field = value;
  return "";
}

// Takes the characters of the value as the reply's bytes, without any decoding, and accepts an
// empty value; SetReplyHex refuses one.
template <std::vector<uint8_t> PrinterProfile::*reply>
std::string SetReplyText(Parsing& p, std::string_view value) {
  (p.o().profile.*reply).assign(value.begin(), value.end());
  return "";
}

template <std::vector<uint8_t> PrinterProfile::*reply>
std::string SetReplyHex(Parsing& p, std::string_view value) {
  std::vector<uint8_t>& out = p.o().profile.*reply;
  if (ParseHex(value, &out) && !out.empty()) return "";
  return std::string(p.option) + " takes hex digits, e.g. 3b310020, not " + std::string(value);
}

template <bool Faults::*fault>
std::string SetFault(Parsing& p, std::string_view) {
  p.o().faults.*fault = true;
  return "";
}

// The field is optional so that a count of 0 differs from no count: "--xoff-after 0" stores 0, and
// the later check for --xoff-hold still finds it set.
template <std::optional<size_t> Faults::*count>
std::string SetCount(Parsing& p, std::string_view value) {
  size_t n = 0;
  std::string error = NumberInto(p, value, size_t{0}, std::numeric_limits<size_t>::max(), &n);
  p.o().faults.*count = n;
  return error;
}

// Splits at the first equals sign: "1d4944=4142" gives the command 1d 49 44 and the reply 41 42.
// The command may not be empty but the reply may. The test for a missing sign must come first,
// because the substr calls rely on the position found.
std::string ApplyReply(Parsing& p, std::string_view value) {
  const size_t equals = value.find('=');
  Exchange exchange;
  if (equals == std::string_view::npos || !ParseHex(value.substr(0, equals), &exchange.command) ||
      exchange.command.empty() || !ParseHex(value.substr(equals + 1), &exchange.reply)) {
    return "--reply takes COMMAND=REPLY in hex digits, e.g. 1d4944=4142, not " + std::string(value);
  }
  // Appends, so repeated options add up in the order given, unlike the rows that overwrite their
  // field.
  p.o().profile.exchanges.push_back(std::move(exchange));
  return "";
}

std::string ApplyScrambleKey(Parsing& p, std::string_view value) {
  std::vector<uint8_t> bytes;
  FontScrambleKey key{};
  // The size must match exactly, because the copy below writes as many bytes as were parsed into
  // the fixed-size key.
  if (!ParseHex(value, &bytes) || bytes.size() != key.size()) {
    return "--scramble-key takes 14 hex digits, not " + std::string(value);
  }
  std::copy(bytes.begin(), bytes.end(), key.begin());
  p.o().scrambleKey = key;
  return "";
}

// Splits at the first colon, so "5000:A:B" means 5000 milliseconds and the text "A:B". Without a
// colon, find returns npos and substr yields the whole value as the time.
std::string ApplyReboot(Parsing& p, std::string_view value) {
  const size_t colon = value.find(':');
  const std::string_view away = value.substr(0, colon);
  Reboot reboot;
  // For "never", reboot.away keeps its default value; a number replaces it.
  if (away != "never") {
    int64_t ms = 0;
    if (!ParseNumber(away, int64_t{0}, kMostMilliseconds, &ms)) {
      return "--reboot-after-download takes MS[:TEXT], MS a number or never, not " +
             std::string(value);
    }
    reboot.away = std::chrono::milliseconds(ms);
  }
  if (colon != std::string_view::npos) {
    const std::string_view token = value.substr(colon + 1);
    reboot.token = std::vector<uint8_t>(token.begin(), token.end());
  }
  p.o().reboot = std::move(reboot);
  return "";
}

// In the order --help lists them.
constexpr std::array kOptionRows{
    OptionRow{"--tcp", "ADDR", "listen on this IPv4 address", SetText<&Options::tcpAddress>},
    OptionRow{"--port", "N", "TCP port (default 9100)",
              [](Parsing& p, std::string_view v) {
                p.portGiven = true;
                return NumberInto(p, v, uint16_t{1}, std::numeric_limits<uint16_t>::max(),
                                  &p.o().tcpPort);
              }},
    OptionRow{"--pty", "", "create a pseudo-terminal",
              [](Parsing& p, std::string_view) {
                p.pty = true;
                // The return type is spelled out because a lambda returning "" would be deduced as
                // const char* and would not convert to the apply pointer.
                return std::string();
              }},
    OptionRow{"--link", "PATH", "also make PATH a symbolic link to its slave",
              [](Parsing& p, std::string_view v) {
                p.linkGiven = true;
                return SetText<&Options::ptyLink>(p, v);
              }},
    OptionRow{"--baud", "N", "take bytes no faster than a serial line at N baud",
              [](Parsing& p, std::string_view v) {
                return NumberInto(p, v, 1, std::numeric_limits<int>::max(), &p.o().baud);
              }},
    OptionRow{"--receive-buffer", "BYTES",
              "TCP: the connection's receive buffer as given to the\n"
              "kernel, which doubles it (default 32768, a printer's:\n"
              "less with --baud, about a second of its line)",
              [](Parsing& p, std::string_view v) {
                return NumberInto(p, v, 1024, 16 * 1024 * 1024, &p.o().receiveBuffer);
              }},
    OptionRow{"--events", "FILE", "write one JSON line per event into FILE, which must be new",
              SetText<&Options::eventsPath>},
    OptionRow{"--record", "FILE", "write every received byte into FILE, which must be new",
              SetText<&Options::recordPath>},
    OptionRow{"--save-payloads", "DIR", "save each frame's payload as DIR/frame-N.bin",
              SetText<&Options::payloadDir>},
    OptionRow{"--reply", "CMD=REPLY", "answer the command CMD with REPLY (hex digits; repeatable)",
              ApplyReply},
    OptionRow{"--reply-delay", "MS", "wait this long before each reply",
              [](Parsing& p, std::string_view v) {
                return MillisecondsInto(p, v, p.o().profile.replyDelay);
              }},
    OptionRow{"--first-reply", "HEX",
              "answer the identify command with these bytes (3b310020, 20, ...)",
              SetReplyHex<&PrinterProfile::firstReply>},
    OptionRow{"--token", "TEXT", "answer the model query with TEXT (the model token and more)",
              SetReplyText<&PrinterProfile::modelReply>},
    OptionRow{"--token-late", "", "... but only after the tool's first 3-second read window",
              [](Parsing& p, std::string_view) {
                // Changes only the timing; the text comes from --token, and the two may be given
                // in either order.
                p.o().profile.modelReplyTiming = ModelReplyTiming::Late;
                return std::string();
              }},
    OptionRow{"--marker-reply", "TEXT",
              "answer the marker query with TEXT (Qox: takes marked images)",
              SetReplyText<&PrinterProfile::markerReply>},
    OptionRow{"--length-reply", "HEX",
              "answer the length announcement with these bytes (4 to go on)",
              SetReplyHex<&PrinterProfile::lengthReply>},
    OptionRow{"--bluetooth-reply", "TEXT",
              "answer the Bluetooth state probe with TEXT (\"on\", \"off\")",
              SetReplyText<&PrinterProfile::bluetoothReply>},
    OptionRow{"--wifi-reply", "TEXT", "answer the WiFi module probe with TEXT (WIFI_INC)",
              SetReplyText<&PrinterProfile::wifiReply>},
    OptionRow{"--scramble-key", "HEX",
              "the font scramble key (14 hex digits): a font download\n"
              "scrambled with it is recognised as such",
              ApplyScrambleKey},
    OptionRow{"--silent", "", "answer nothing", SetFault<&Faults::silent>},
    OptionRow{"--refuse", "", "refuse every TCP connection", SetFault<&Faults::refuse>},
    OptionRow{"--drop", "", "close every TCP connection at once", SetFault<&Faults::drop>},
    OptionRow{"--stall", "", "stop reading", SetFault<&Faults::stall>},
    OptionRow{"--disconnect-after", "N",
              "hang up once N bytes have arrived, counted over all\n"
              "connections; the printer stays hung up: every later\n"
              "connection is closed at once (pseudo-terminal: stop reading\n"
              "for good). Restart it for a printer that answers again",
              SetCount<&Faults::disconnectAfter>},
    OptionRow{"--stall-after", "N", "stop reading once N bytes have arrived",
              SetCount<&Faults::stallAfter>},
    OptionRow{"--busy-after", "N", "stop reading once N bytes have arrived ...",
              SetCount<&Faults::busyAfter>},
    OptionRow{"--busy-hold", "MS", "... for this long, then read on (default 0)",
              [](Parsing& p, std::string_view v) {
                p.busyHoldGiven = true;
                return MillisecondsInto(p, v, p.o().faults.busyHold);
              }},
    OptionRow{"--vanish-after", "N",
              "go away once N bytes have arrived: TCP hangs up and stops\n"
              "listening; a pseudo-terminal closes and its --link goes",
              SetCount<&Faults::vanishAfter>},
    OptionRow{"--garble", "", "send every reply with the top bit of each byte flipped",
              SetFault<&Faults::garbleReplies>},
    OptionRow{"--oversize", "N", "pad every reply to N bytes", SetCount<&Faults::oversizeReplies>},
    OptionRow{"--xoff-after", "N", "send XOFF once N bytes have arrived ...",
              SetCount<&Faults::xoffAfter>},
    OptionRow{"--xoff-hold", "MS", "... and XON this long afterwards (default 0)",
              [](Parsing& p, std::string_view v) {
                p.xoffHoldGiven = true;
                return MillisecondsInto(p, v, p.o().faults.xoffHold);
              }},
    OptionRow{"--reboot-after-download", "MS[:TEXT]",
              "after a download frame with a good checksum, hang up, stop\n"
              "listening for MS milliseconds (\"never\": for good), then come\n"
              "back answering the model query with TEXT when given",
              ApplyReboot},
    OptionRow{"--help", "", "show this text",
              [](Parsing& p, std::string_view) {
                // Only noted here: later arguments are still parsed, so an unknown one after
                // --help is still an error.
                p.result.help = true;
                return std::string();
              }},
};

// Matches the whole name, so neither abbreviations nor "--port=9100" are found. The pointer stays
// valid because the table has static storage.
const OptionRow* FindOption(std::string_view name) {
  for (const OptionRow& row : kOptionRows) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

// "  --name ARG" and the help at a column of its own: beside the name where it leaves room, or
// else under it, as are the help's further lines.
void AddRow(std::ostringstream& text, const OptionRow& row) {
  constexpr size_t kColumn = 27;
  std::string left = "  " + std::string(row.name);
  if (!row.argument.empty()) left += " " + std::string(row.argument);
  // At least two spaces must separate the name from the help, so up to 25 characters fit beside
  // it. "  --receive-buffer BYTES" has 24 and fits; "  --reboot-after-download MS[:TEXT]" has 35
  // and gets a line of its own.
  if (left.size() + 2 > kColumn) {
    text << left << "\n";
    left.clear();
  }
  // Pads and never cuts: the text is at most 25 characters long here, or empty after the clear,
  // which indents the help under its name.
  left.resize(kColumn, ' ');
  text << left;
  for (std::string_view rest = row.help;;) {
    const size_t end = rest.find('\n');
    text << rest.substr(0, end) << "\n";
    // Must leave before the step below: npos + 1 wraps to 0, and the loop would print the same
    // last line forever.
    if (end == std::string_view::npos) break;
    rest = rest.substr(end + 1);
    text << std::string(kColumn, ' ');
  }
}

}  // namespace

// A const at namespace scope would be local to this file; the extern declaration in the header is
// what lets others link to it. A model code of 0 makes Usage leave the code out.
const std::array<HelpToken, 6> kFirmwareTokens{{
    {"_W66J", 2, "takes an image tagged _W66J"},
    {"_CEW58", 23, "takes an image tagged _CEW58"},
    {"_M31", 1, "refuses an image tagged _W66J (\"Firmware and Model do not match.\")"},
    {"_S27QRTV104", 0, "a printer in recovery mode"},
    {"_P508V504", 1, "version 504, with a WiFi module (--wifi-reply WIFI_INC)"},
    {"_BX770RM", 12, "with a Bluetooth module (--bluetooth-reply '\"on\"')"},
}};

// The position carries the meaning: Usage pairs the entry at index family - 1 with that family's
// catalogue entry, so reordering would list tokens under the wrong family.
const std::array<std::string_view, 9> kFontTokens{
    "_P508BIG5",   "_YICGB23V104", "_P508HAN",        "_M31QZKANV520", "_W66JHAN",
    "_YICHANV104", "_BX770HANII",  "_M31QZGB+KRV520", "_P508HAN3",
};

std::string Usage() {
  std::ostringstream text;
  text << kHead;
  for (const OptionRow& row : kOptionRows) AddRow(text, row);
  text << "\nModel tokens for --token, as the tool reads them (the tests use these):\n";
  for (const HelpToken& token : kFirmwareTokens) {
    // setw applies to the next insertion only, so it is repeated for each row.
    text << "  " << std::left << std::setw(16) << token.token;
    if (token.modelCode != 0) text << "model code " << token.modelCode << ": ";
    text << token.what << "\n";
  }
  text << "\nFont families: the font query's answer to each token, and the image the tool sends:\n";
  for (int family = 1; family <= static_cast<int>(kFontTokens.size()); ++family) {
    // Dereferenced without a check, so the catalogue must have an entry for each family number
    // from 1 to the size of kFontTokens.
    const FontFamilyEntry& entry = *FontFamilyEntryOf(family);
    std::string images(FontImageOf(entry.image).name);
    if (entry.secondImage) images += " + " + std::string(FontImageOf(*entry.secondImage).name);
    text << "  " << family << "  " << std::left << std::setw(18)
         << kFontTokens.at(static_cast<size_t>(family - 1)) << images
         << (entry.scrambledForModels3And18 ? " (scrambled for model codes 3 and 18)" : "") << "\n";
  }
  return text.str();
}

// Runs in two passes: apply each option in turn, then check how they combine. *error is written
// only when nullopt is returned. If an overwriting option is repeated, its last value stands.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string* error) {
  Parsing parsing;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const OptionRow* row = FindOption(arg);
    if (row == nullptr) {
      *error = "unknown argument: " + arg;
      return std::nullopt;
    }
    std::string_view value;
    if (!row->argument.empty()) {
      if (i + 1 == args.size()) {
        *error = arg + " needs a value";
        return std::nullopt;
      }
      // Steps i past the value, so it isn't looked up as an option. It is taken as it stands, even
      // when it begins with dashes.
      value = args[++i];
    }
    // Has to precede apply, since NumberInto and SetReplyHex name the option from here in their
    // messages.
    parsing.option = row->name;
    std::string failed = row->apply(parsing, value);
    if (!failed.empty()) {
      *error = std::move(failed);
      return std::nullopt;
    }
  }
  const Options& o = parsing.result.options;
  // Comes before the checks on combinations, so --help works alone, without --tcp or --pty.
  if (parsing.result.help) return parsing.result;
  // The sides are equal in just the two wrong cases: neither given (true == true) and both given
  // (false == false). With --tcp alone it is false == true, and with --pty alone true == false.
  if (o.tcpAddress.empty() == !parsing.pty) {
    *error = "choose one of --tcp ADDR and --pty";
  } else if (parsing.linkGiven && !parsing.pty) {
    *error = "--link goes with --pty";
  } else if (parsing.portGiven && parsing.pty) {
    *error = "--port goes with --tcp";
  } else if (parsing.xoffHoldGiven && !o.faults.xoffAfter) {
    *error = "--xoff-hold goes with --xoff-after";
  } else if (parsing.busyHoldGiven && !o.faults.busyAfter) {
    *error = "--busy-hold goes with --busy-after";
  } else {
    return parsing.result;
  }
  // Reached only from the branches above that set *error.
  return std::nullopt;
}

}  // namespace sim
