// Feeds arbitrary bytes to the JSON reader, which reads files other programs wrote (a discover
// list) and the reports of child processes, and checks that whatever it takes writes back as JSON
// it takes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "cli/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<JsonValue> value = JsonValue::Parse(text);
  if (value && !JsonValue::Parse(value->Dump())) std::abort();
  return 0;
}
