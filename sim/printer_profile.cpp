#include <array>
#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

#include "printer/printer_commands.h"
#include "sim/printer_sim.h"

namespace sim {
namespace {

using namespace std::chrono_literals;

// The tool reads for 3 s and then once more for another 3 s; a reply at 3.6 s misses the first
// read by a margin a loaded machine keeps and lands early in the second.
constexpr std::chrono::milliseconds kLateReply = 3600ms;

template <size_t N>
std::vector<uint8_t> Command(const std::array<uint8_t, N>& bytes) {
  return {bytes.begin(), bytes.end()};
}

}  // namespace

PrinterProfile TokenPrinter(std::string_view token) {
  PrinterProfile profile;
  profile.firstReply = {0x20};
  profile.modelReply.assign(token.begin(), token.end());
  return profile;
}

std::vector<Exchange> ProfileExchanges(const PrinterProfile& profile) {
  std::vector<Exchange> exchanges = profile.exchanges;
  const auto answer = [&exchanges](std::vector<uint8_t> command, const std::vector<uint8_t>& reply,
                                   std::chrono::milliseconds delay = 0ms) {
    if (!reply.empty()) exchanges.push_back({std::move(command), reply, delay});
  };
  answer(Command(printer_wire::kIdentify), profile.firstReply);
  answer(Command(printer_wire::kModelQuery), profile.modelReply,
         profile.modelReplyTiming == ModelReplyTiming::Late ? kLateReply : 0ms);
  answer(Command(printer_wire::kMarkerQuery), profile.markerReply);
  // The announced length follows the head; the printer answers on the head alone.
  answer(Command(printer_wire::kLengthAnnouncementHead), profile.lengthReply);
  answer(Command(printer_wire::kBluetoothStateProbe), profile.bluetoothReply);
  answer(Command(printer_wire::kWifiProbeOn), profile.wifiReply);
  return exchanges;
}

}  // namespace sim
