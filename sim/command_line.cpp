#include "sim/command_line.h"

#include <algorithm>
#include <charconv>
#include <iomanip>
#include <limits>
#include <sstream>

#include "fonts/catalogue.h"

namespace sim {

namespace {

const char kOptions[] =
    "usage: vantorn-printer-sim (--tcp ADDR [--port N] | --pty [--link PATH]) [options]\n"
    "\n"
    "A simulated receipt printer. Prints \"listening on ADDR:PORT\" (TCP) or the slave's path\n"
    "(pseudo-terminal), serves until SIGINT or SIGTERM, then prints one line per download\n"
    "frame received, ending in \"wireless module\" for a wireless module's firmware; for a\n"
    "font download it adds which font of the catalogue it is.\n"
    "\n"
    "  --tcp ADDR               listen on this IPv4 address\n"
    "  --port N                 TCP port (default 9100)\n"
    "  --pty                    create a pseudo-terminal\n"
    "  --link PATH              also make PATH a symbolic link to its slave\n"
    "  --baud N                 take bytes no faster than a serial line at N baud\n"
    "  --events FILE            write one JSON line per event\n"
    "  --record FILE            write every received byte\n"
    "  --save-payloads DIR      save each frame's payload as DIR/frame-N.bin\n"
    "  --reply CMD=REPLY        answer the command CMD with REPLY (hex digits; repeatable)\n"
    "  --reply-delay MS         wait this long before each reply\n"
    "  --first-reply HEX        answer the identify command with these bytes (3b310020, 20, ...)\n"
    "  --token TEXT             answer the model query with TEXT (the model token and more)\n"
    "  --token-late             ... but only after the tool's first 3-second read window\n"
    "  --marker-reply TEXT      answer the marker query with TEXT (Qox: takes marked images)\n"
    "  --length-reply HEX       answer the length announcement with these bytes (4 to go on)\n"
    "  --bluetooth-reply TEXT   answer the Bluetooth state probe with TEXT (\"on\", \"off\")\n"
    "  --wifi-reply TEXT        answer the WiFi module probe with TEXT (WIFI_INC)\n"
    "  --scramble-key HEX       the font scramble key (14 hex digits): a font download\n"
    "                           scrambled with it is recognised as such\n"
    "  --silent                 answer nothing\n"
    "  --refuse                 refuse every TCP connection\n"
    "  --drop                   close every TCP connection at once\n"
    "  --stall                  stop reading\n"
    "  --disconnect-after N     hang up once N bytes have arrived, counted over all\n"
    "                           connections; the printer stays hung up: every later\n"
    "                           connection is closed at once (pseudo-terminal: stop reading\n"
    "                           for good). Restart it for a printer that answers again\n"
    "  --stall-after N          stop reading once N bytes have arrived\n"
    "  --busy-after N           stop reading once N bytes have arrived ...\n"
    "  --busy-hold MS           ... for this long, then read on (default 0)\n"
    "  --vanish-after N         go away once N bytes have arrived: TCP hangs up and stops\n"
    "                           listening; a pseudo-terminal closes and its --link goes\n"
    "  --garble                 send every reply with the top bit of each byte flipped\n"
    "  --oversize N             pad every reply to N bytes\n"
    "  --xoff-after N           send XOFF once N bytes have arrived ...\n"
    "  --xoff-hold MS           ... and XON this long afterwards (default 0)\n"
    "  --reboot-after-download MS[:TEXT]\n"
    "                           after a download frame with a good checksum, hang up, stop\n"
    "                           listening for MS milliseconds (\"never\": for good), then come\n"
    "                           back answering the model query with TEXT when given\n"
    "  --help                   show this text\n";

}  // namespace

const std::array<HelpToken, 6> kFirmwareTokens{{
    {"_W66J", 2, "takes an image tagged _W66J"},
    {"_CEW58", 23, "takes an image tagged _CEW58"},
    {"_M31", 1, "refuses an image tagged _W66J (\"Firmware and Model do not match.\")"},
    {"_S27QRTV104", 0, "a printer in recovery mode"},
    {"_P508V504", 1, "version 504, with a WiFi module (--wifi-reply WIFI_INC)"},
    {"_BX770RM", 12, "with a Bluetooth module (--bluetooth-reply '\"on\"')"},
}};

const std::array<std::string_view, 9> kFontTokens{
    "_P508BIG5",   "_YICGB23V104", "_P508HAN",        "_M31QZKANV520", "_W66JHAN",
    "_YICHANV104", "_BX770HANII",  "_M31QZGB+KRV520", "_P508HAN3",
};

std::string Usage() {
  std::ostringstream text;
  text << kOptions << "\nModel tokens for --token, as the tool reads them (the tests use these):\n";
  for (const HelpToken& token : kFirmwareTokens) {
    text << "  " << std::left << std::setw(16) << token.token;
    if (token.modelCode != 0) text << "model code " << token.modelCode << ": ";
    text << token.what << "\n";
  }
  text << "\nFont families: the font query's answer to each token, and the image the tool sends:\n";
  for (int family = 1; family <= static_cast<int>(kFontTokens.size()); ++family) {
    const FontFamilyEntry& entry = *FontFamilyEntryOf(family);
    std::string images(FontImageOf(entry.image).name);
    if (entry.secondImage) images += " + " + std::string(FontImageOf(*entry.secondImage).name);
    text << "  " << family << "  " << std::left << std::setw(18)
         << kFontTokens.at(static_cast<size_t>(family - 1)) << images
         << (entry.scrambledForModels3And18 ? " (scrambled for model codes 3 and 18)" : "") << "\n";
  }
  return text.str();
}

namespace {

template <typename Number>
bool ParseNumber(const std::string& text, Number min, Number max, Number* out) {
  Number value{};
  const char* end = text.data() + text.size();
  const auto [stop, failed] = std::from_chars(text.data(), end, value);
  if (failed != std::errc() || stop != end || value < min || value > max) return false;
  *out = value;
  return true;
}

// Pairs of hex digits; spaces between bytes are allowed for readability.
bool ParseHex(const std::string& text, std::vector<uint8_t>* out) {
  std::string digits;
  for (const char c : text) {
    if (c != ' ') digits += c;
  }
  if (digits.size() % 2 != 0) return false;
  out->clear();
  for (size_t i = 0; i < digits.size(); i += 2) {
    uint8_t byte = 0;
    const char* first = digits.data() + i;
    const auto [stop, failed] = std::from_chars(first, first + 2, byte, 16);
    if (failed != std::errc() || stop != first + 2) return false;
    out->push_back(byte);
  }
  return true;
}

}  // namespace

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string* error) {
  CommandLine result;
  Options& o = result.options;
  bool pty = false;
  bool linkGiven = false;
  bool portGiven = false;
  bool holdGiven = false;
  bool busyHoldGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](std::string* out) {
      if (i + 1 == args.size()) {
        *error = arg + " needs a value";
        return false;
      }
      *out = args[++i];
      return true;
    };
    auto number = [&](auto min, auto max, auto* out) {
      std::string text;
      if (!value(&text)) return false;
      if (!ParseNumber(text, min, max, out)) {
        *error = arg;
        *error += ": not a valid number: " + text;
        return false;
      }
      return true;
    };
    bool ok = true;
    if (arg == "--help") {
      result.help = true;
    } else if (arg == "--tcp") {
      ok = value(&o.tcpAddress);
    } else if (arg == "--port") {
      ok = number(uint16_t{1}, std::numeric_limits<uint16_t>::max(), &o.tcpPort);
      portGiven = true;
    } else if (arg == "--pty") {
      pty = true;
    } else if (arg == "--link") {
      ok = value(&o.ptyLink);
      linkGiven = true;
    } else if (arg == "--baud") {
      ok = number(1, std::numeric_limits<int>::max(), &o.baud);
    } else if (arg == "--events") {
      ok = value(&o.eventsPath);
    } else if (arg == "--record") {
      ok = value(&o.recordPath);
    } else if (arg == "--save-payloads") {
      ok = value(&o.payloadDir);
    } else if (arg == "--reply") {
      std::string text;
      ok = value(&text);
      const size_t equals = text.find('=');
      Exchange exchange;
      if (ok &&
          (equals == std::string::npos || !ParseHex(text.substr(0, equals), &exchange.command) ||
           exchange.command.empty() || !ParseHex(text.substr(equals + 1), &exchange.reply))) {
        *error = "--reply takes COMMAND=REPLY in hex digits, e.g. 1d4944=4142, not " + text;
        ok = false;
      }
      o.profile.exchanges.push_back(std::move(exchange));
    } else if (arg == "--reply-delay") {
      int64_t ms = 0;
      ok = number(int64_t{0}, std::numeric_limits<int64_t>::max() / 1000, &ms);
      o.profile.replyDelay = std::chrono::milliseconds(ms);
    } else if (arg == "--first-reply" || arg == "--length-reply") {
      std::string text;
      ok = value(&text);
      auto& reply = arg == "--first-reply" ? o.profile.firstReply : o.profile.lengthReply;
      if (ok && (!ParseHex(text, &reply) || reply.empty())) {
        *error = arg + " takes hex digits, e.g. 3b310020, not " + text;
        ok = false;
      }
    } else if (arg == "--token" || arg == "--marker-reply" || arg == "--bluetooth-reply" ||
               arg == "--wifi-reply") {
      std::string text;
      ok = value(&text);
      auto& reply = arg == "--token"          ? o.profile.modelReply
                    : arg == "--marker-reply" ? o.profile.markerReply
                    : arg == "--wifi-reply"   ? o.profile.wifiReply
                                              : o.profile.bluetoothReply;
      reply.assign(text.begin(), text.end());
    } else if (arg == "--scramble-key") {
      std::string text;
      ok = value(&text);
      std::vector<uint8_t> bytes;
      FontScrambleKey key{};
      if (ok && (!ParseHex(text, &bytes) || bytes.size() != key.size())) {
        *error = "--scramble-key takes 14 hex digits, not " + text;
        ok = false;
      }
      if (ok) {
        std::copy(bytes.begin(), bytes.end(), key.begin());
        o.scrambleKey = key;
      }
    } else if (arg == "--reboot-after-download") {
      std::string text;
      ok = value(&text);
      const size_t colon = text.find(':');
      const std::string away = text.substr(0, colon);
      Reboot reboot;
      int64_t ms = 0;
      if (ok && away != "never" &&
          !ParseNumber(away, int64_t{0}, std::numeric_limits<int64_t>::max() / 1000, &ms)) {
        *error = "--reboot-after-download takes MS[:TEXT], MS a number or never, not " + text;
        ok = false;
      }
      if (away != "never") reboot.away = std::chrono::milliseconds(ms);
      if (colon != std::string::npos) {
        const std::string token = text.substr(colon + 1);
        reboot.token = std::vector<uint8_t>(token.begin(), token.end());
      }
      o.reboot = std::move(reboot);
    } else if (arg == "--token-late") {
      o.profile.modelReplyTiming = ModelReplyTiming::Late;
    } else if (arg == "--silent") {
      o.faults.silent = true;
    } else if (arg == "--refuse") {
      o.faults.refuse = true;
    } else if (arg == "--drop") {
      o.faults.drop = true;
    } else if (arg == "--stall") {
      o.faults.stall = true;
    } else if (arg == "--garble") {
      o.faults.garbleReplies = true;
    } else if (arg == "--disconnect-after" || arg == "--xoff-after" || arg == "--stall-after" ||
               arg == "--vanish-after" || arg == "--oversize" || arg == "--busy-after") {
      size_t count = 0;
      ok = number(size_t{0}, std::numeric_limits<size_t>::max(), &count);
      auto& threshold = arg == "--xoff-after"     ? o.faults.xoffAfter
                        : arg == "--stall-after"  ? o.faults.stallAfter
                        : arg == "--vanish-after" ? o.faults.vanishAfter
                        : arg == "--oversize"     ? o.faults.oversizeReplies
                        : arg == "--busy-after"   ? o.faults.busyAfter
                                                  : o.faults.disconnectAfter;
      threshold = count;
    } else if (arg == "--xoff-hold" || arg == "--busy-hold") {
      int64_t ms = 0;
      ok = number(int64_t{0}, std::numeric_limits<int64_t>::max() / 1000, &ms);
      (arg == "--xoff-hold" ? o.faults.xoffHold : o.faults.busyHold) =
          std::chrono::milliseconds(ms);
      (arg == "--xoff-hold" ? holdGiven : busyHoldGiven) = true;
    } else {
      *error = "unknown argument: " + arg;
      ok = false;
    }
    if (!ok) return std::nullopt;
  }
  if (result.help) return result;
  if (o.tcpAddress.empty() == !pty) {
    *error = "choose one of --tcp ADDR and --pty";
  } else if (linkGiven && !pty) {
    *error = "--link goes with --pty";
  } else if (portGiven && pty) {
    *error = "--port goes with --tcp";
  } else if (holdGiven && !o.faults.xoffAfter) {
    *error = "--xoff-hold goes with --xoff-after";
  } else if (busyHoldGiven && !o.faults.busyAfter) {
    *error = "--busy-hold goes with --busy-after";
  } else {
    return result;
  }
  return std::nullopt;
}

}  // namespace sim
