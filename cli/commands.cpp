#include "cli/commands.h"

#include <array>

namespace {

constexpr std::array kCommands{
    Command{"firmware", "FILE",
            "load FILE into the printer as FILE OPEN and the Printer F/W button would",
            RunFirmware},
    Command{"identify", "", "ask the printer for its model token and show what the jobs make of it",
            RunIdentify},
    Command{"inspect", "FILE",
            "show what FILE OPEN makes of a firmware file and what the firmware job would send",
            RunInspect},
    Command{"ports", "", "list the ports, the devices they map to and the USB printers found",
            RunPorts},
};

}  // namespace

std::span<const Command> Commands() {
  return kCommands;
}

const Command* FindCommand(std::string_view name) {
  for (const Command& command : kCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}
