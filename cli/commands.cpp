/*
 * Holds two constant tables and the lookups over them: the subcommands with their help and
 * handlers, and the words that stand for a run's outcome. A command name goes through FindCommand
 * to a row, whose run pointer leads to the handler, while Commands hands out the whole table for
 * listing. The outcome table is read in both directions, from value to word for writing a report
 * and from word to value for reading one back. Both tables are constexpr, so the lookups change no
 * state, need no set-up call and can be called in any order.
 */
#include "cli/commands.h"

#include <array>
#include <utility>

namespace {

// The array's length is deduced from its rows, so a new command needs no count changed, but each
// row must be spelled Command{...} for the deduction to work. The fields are positional: name,
// arguments, help, details, opensPort, run. The adjacent literals of details join into one string,
// so each line carries its own \n. opensPort is false for discover although it talks to printers,
// because it takes its addresses from its arguments or the machine's interfaces and not from the
// chosen port. Names must stay distinct, since FindCommand stops at the first match.
constexpr std::array kCommands{
    Command{
        "discover", "[CIDR|RANGE|ADDRESS...]",
        "find the printers on the network, the USB printer and (--serial) the serial ones",
        "Tries TCP port 9100 of every address in the networks named (192.168.0.0/24: every\n"
        "address but the network's own and its broadcast address), ranges (192.168.0.20-29,\n"
        "192.168.0.250-192.168.1.9) or single addresses, at most a /16's addresses each, and\n"
        "names on standard error what each covers; without any, the networks of this\n"
        "machine's interfaces, at most the /22 around each interface's address. 64\n"
        "addresses are tried at once, each given 1 s to accept the connection. A printer gets\n"
        "the identification exchange and nothing more. One row for each printer that answers:\n"
        "port, address, model token, model code, firmware version, recovery flag, font family\n"
        "and the time it took to answer; an address that took the connection without answering\n"
        "is named on standard error only. The USB printer the USB port reaches is listed with\n"
        "its IEEE-1284 id, answering or not; --serial also tries COM1 to COM9 at --baud.\n"
        "--json prints one array of the rows.\n"
        "Exit status: 0 the search ran (whatever it found), 2 usage error.\n",
        false, RunDiscover},
    Command{
        "firmware", "FILE",
        "load FILE into the printer as FILE OPEN and the Printer F/W button would",
        "Checks FILE as FILE OPEN does, asks the printer who it is, asks once the printer takes\n"
        "the file (--yes answers Yes) and sends the image. However it ends, moved print queues\n"
        "are given back and the port is closed. Ctrl-C stops the job at once before an image\n"
        "goes out; a transfer already under way is finished first, since a cut-off image\n"
        "leaves the printer unusable.\n"
        "Exit status: 0 the completion message was shown, 1 the job failed, was refused or\n"
        "stopped, 2 usage error.\n",
        true, RunFirmware},
    Command{
        "font", "",
        "load the extension font the printer's firmware takes, as the Ext' Font button would",
        "Asks the printer which font family its firmware takes, asks before sending the font of\n"
        "that family (--yes answers Yes) and sends it. The printers of model codes 3 and 18 take\n"
        "three of the fonts scrambled, with the key set in VANTORN_FONT_SCRAMBLE_KEY or\n"
        "font_scramble_key in vantorn.conf (14 hexadecimal digits); without it such a font is\n"
        "refused before the question. However it ends, moved print queues are given back and the\n"
        "port is closed. Ctrl-C stops the job before the font goes out; a transfer already\n"
        "under way is finished first.\n"
        "Exit status: 0 the completion message was shown, 1 the job failed, was refused or\n"
        "stopped, 2 usage error.\n",
        true, RunFont},
    Command{
        "fonts", "[TEXT]",
        "list the font images the tool carries, draw TEXT with one, or write them to files",
        "Needs no printer and opens no port. Lists each font family code 1 to 9 with the image\n"
        "the font job sends for it (family 8 sends FONT_GB2312 and FONT_KOREAN as one payload),\n"
        "the payload's size, character set, source fonts and SHA-256 as carried, unscrambled.\n"
        "--show FAMILY TEXT draws the glyph of each character of TEXT as that family's image\n"
        "holds it, in block characters (a glyph is 24 columns by 12 lines, three side by side),\n"
        "e.g. `vantorn fonts --show 3 가나다`. A character the image does not hold is\n"
        "named on standard error (\"U+0041 'A' is not in FONT_KOREAN\") and not drawn.\n"
        "--export DIR writes each image as stored (FONT_KOREAN.bin and seven more) and a PNG\n"
        "sheet of its glyphs (FONT_KOREAN.png: 32 a row, the slot number of each row's first at\n"
        "the left) into DIR, made if missing; files of those names are replaced whole.\n"
        "Exit status: 0 done, 1 a character of TEXT is not in the image (the others are drawn)\n"
        "or DIR cannot be written, 2 usage error.\n",
        false, RunFonts},
    Command{
        "identify", "", "ask the printer for its model token and show what the jobs make of it",
        "Shows the printer's model token, the model code the firmware jobs and the font job\n"
        "read in it, its recovery-mode (boot) flag, its firmware version and its font family.\n"
        "A reply that is empty or holds bytes other than printable ASCII is not a model token.\n"
        "Exit status: 0 the printer answered with a model token, 1 it did not, 2 usage error.\n",
        true, RunIdentify},
    Command{
        "inspect", "FILE",
        "show what FILE OPEN makes of a firmware file and what the firmware job would send",
        "Needs no printer. Shows FILE's size, its kind (tagged, marked or rejected), its model\n"
        "code and tags, and the stretch the firmware job would send with its mode base.\n"
        "Exit status: 0 the firmware job would take FILE, 1 it would refuse it or FILE cannot\n"
        "be read, 2 usage error.\n",
        false, RunInspect},
    Command{"pattern", "", "print the printer's test pattern, to check the cable and port",
            "Sends the test pattern as the window's pattern print does, without flow control,\n"
            "then the command for the printer's self-test menu, or with --no-self a cut. Moves\n"
            "no print queues and asks the printer nothing.\n"
            "It says how many bytes the printer took: one that hung up takes fewer.\n"
            "Exit status: 0 the port opened and the pattern was written, 1 the port did not\n"
            "open, 2 usage error.\n",
            true, RunPattern},
    Command{"ports", "", "list the ports, the devices they map to and the USB printers found",
            "Shows every port name, the device it maps to on this machine and whether this user\n"
            "can use it, the USB printers found, and whether the chosen port (--port) opens.\n"
            "Exit status: 0 listed, 2 usage error.\n",
            true, RunPorts},
    Command{
        "wireless", "--module MODULE FILE",
        "load FILE into the printer's wireless module as the Wireless F/W button would",
        "Takes FILE as the firmware of the printer's MODULE (bluetooth or wifi), as FILE OPEN's\n"
        "module file types do; needs --port USB (the default). Asks the printer which module\n"
        "it has, asks before sending (--yes answers Yes) and sends FILE whole in one frame;\n"
        "the printer then reboots and hands it to the module. Ctrl-C stops the job before\n"
        "FILE goes out; a transfer already under way is finished first, since a cut-off\n"
        "image leaves the module unusable.\n"
        "Exit status: 0 a completion message was shown, 1 the job failed, was refused or\n"
        "stopped, 2 usage error.\n",
        true, RunWireless},
};

}  // namespace

namespace {

// The length is written out here and must equal the number of rows. One row too many does not
// compile; one too few compiles and leaves a last pair of Done and a null pointer, which
// ReportOutcomeNamed would then compare as a string. A new ReportOutcome needs a row as well, or
// it is reported as "failed" and cannot be read back.
constexpr std::array<std::pair<ReportOutcome, const char*>, 6> kOutcomeNames{{
    {ReportOutcome::Done, "done"},
    {ReportOutcome::DryRun, "dry_run"},
    {ReportOutcome::Refused, "refused"},
    {ReportOutcome::Failed, "failed"},
    {ReportOutcome::Stopped, "stopped"},
    {ReportOutcome::Usage, "usage"},
}};

}  // namespace

// Walks the table for the value, so DryRun gives "dry_run". The result points at a string literal:
// it stays valid for the whole run and the caller must not free it.
const char* ReportOutcomeName(ReportOutcome outcome) {
  for (const auto& [value, name] : kOutcomeNames) {
    if (value == outcome) return name;
  }
  // Reached only by a value without a row. The caller gets a printable word and no null pointer,
  // but cannot tell this case from a real Failed.
  return "failed";
}

// The inverse of ReportOutcomeName for the six values in the table.
std::optional<ReportOutcome> ReportOutcomeNamed(std::string_view name) {
  for (const auto& [value, word] : kOutcomeNames) {
    // name is a string_view, so this compares characters and not pointers. The match is exact and
    // case-sensitive: "dry_run" gives DryRun, "dry-run" and "Done" give nothing.
    if (word == name) return value;
  }
  // An unknown word stays distinct from "failed", unlike the fallback in the other direction.
  return std::nullopt;
}

std::span<const Command> Commands() {
  // The span views the static table without copying it, so it and the rows reached through it stay
  // valid for the whole run.
  return kCommands;
}

// Compares whole names, not prefixes: "font" passes discover and firmware and stops at its own
// row, "fonts" goes on to the next one, and "fon" finds nothing.
const Command* FindCommand(std::string_view name) {
  // The loop variable has to be a reference: the address returned below must be that of the
  // table's row, not of a copy that ends with the loop.
  for (const Command& command : kCommands) {
    if (command.name == name) return &command;
  }
  // Null means no such command, so the caller must test the result before it reads the row or
  // calls run.
  return nullptr;
}
