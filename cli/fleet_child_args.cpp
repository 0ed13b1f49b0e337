#include "cli/fleet_child_args.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// The options the parent answers for itself; each child gets its own port, address, --yes,
// --json, --progress json and trace file instead. Everything else goes to every child unchanged.
constexpr std::array<std::string_view, 9> kParentOptions{
    "--port", "--ip",  "--targets",  "--from-discover", "--parallel",
    "--json", "--yes", "--progress", "--trace"};

}  // namespace

std::vector<std::string> ChildArguments(const ParsedCommandLine& parsed,
                                        std::span<const std::string> arguments,
                                        const FleetTarget& target) {
  std::vector<std::string> args{"vantorn", "--port", target.port};
  if (target.address) {
    args.emplace_back("--ip");
    args.push_back(target.Name());
  }
  args.insert(args.end(), {"--yes", "--json", "--progress", "json"});
  // One trace file a printer: children writing one file would mix their bytes.
  if (!parsed.options.tracePath.empty()) {
    args.emplace_back("--trace");
    args.push_back(parsed.options.tracePath + "." + target.Name());
  }
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (std::ranges::find(kParentOptions, parsed.wordOptions[i]) == kParentOptions.end()) {
      args.push_back(arguments[i]);
    }
  }
  return args;
}
