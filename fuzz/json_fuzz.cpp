// Feeds arbitrary bytes to the JSON reader, which reads files other programs wrote (a discover
// list) and the reports of child processes, and checks that whatever it takes writes back as JSON
// it takes again, and that reading an array an element at a time takes what the tree holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<JsonValue> value = JsonValue::Parse(text);
  if (value && !JsonValue::Parse(value->Dump())) std::abort();

  const std::vector<std::string_view> keys{"port", "address"};
  std::vector<JsonValue::Members> read;
  const bool whole = JsonValue::ForEachInArray(text, keys, [&](const JsonValue::Members& members) {
    read.push_back(members);
    return true;
  });
  const JsonValue::Array* array = value ? value->AsArray() : nullptr;
  if (whole != (array != nullptr)) std::abort();
  if (array == nullptr) return 0;
  if (read.size() != array->size()) std::abort();
  for (size_t i = 0; i < read.size(); ++i) {
    for (size_t k = 0; k < keys.size(); ++k) {
      const JsonValue* member = (*array)[i].Find(keys[k]);
      const std::string* string = member != nullptr ? member->AsString() : nullptr;
      if (read[i][k] != (string != nullptr ? std::optional<std::string>(*string) : std::nullopt))
        std::abort();
    }
  }
  return 0;
}
