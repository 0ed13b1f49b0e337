// Feeds arbitrary printer replies through the identification's reading and rules, and checks that
// the token stays inside the reply and every verdict is one a caller knows.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "printer/model_rules.h"
#include "printer/model_token.h"

namespace {

bool KnownModel(int code) {
  return code == 0 || (code >= 1 && code <= 4) || (code >= 10 && code <= 12) ||
         (code >= 15 && code <= 25) || code == 47;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  // The first byte chooses the read's count, as PortRead could have returned it.
  const int32_t count = size == 0 ? 0 : static_cast<int8_t>(data[0]);
  const std::span<const uint8_t> reply =
      ReceivedBytes(input.subspan(std::min<size_t>(size, 1)), count);
  if (size >= 4) (void)ClassifyFirstReply(count, std::span<const uint8_t, 4>(data, 4));

  const std::string token = ModelToken(reply);
  if (token.size() > reply.size()) std::abort();
  if (token.find_first_of(std::string(" \t\r\n\v\f\0", 7)) != std::string::npos) std::abort();

  const int printer = PrinterModelFromToken(token);
  const int font = FontPrinterModelFromToken(token);
  if (!KnownModel(printer) || !KnownModel(font)) std::abort();
  const int family = FontFamily(token, font);
  if (family < 0 || family > 9) std::abort();
  (void)VersionNumber(token);
  (void)PlanWireless(printer, IsRecoveryToken(token) ? 1 : 0, token);
  (void)BluetoothStateVerdict(50, count, reply);
  (void)WifiModuleVerdict(reply);
  return 0;
}
