// The little JSON the `vantorn` command prints: built as a tree, written compact on one line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

class JsonValue {
 public:
  using Array = std::vector<JsonValue>;
  using Object = std::vector<std::pair<std::string, JsonValue>>;  // keeps insertion order

  JsonValue() = default;  // null
  JsonValue(bool value) : value_(value) {}
  JsonValue(int64_t value) : value_(value) {}
  JsonValue(int32_t value) : value_(int64_t{value}) {}
  JsonValue(std::string value) : value_(std::move(value)) {}
  JsonValue(std::string_view value) : value_(std::string(value)) {}
  JsonValue(const char* value) : value_(std::string(value)) {}
  JsonValue(Array value) : value_(std::move(value)) {}
  JsonValue(Object value) : value_(std::move(value)) {}

  std::string Dump() const;

 private:
  void DumpTo(std::string& out) const;

  std::variant<std::nullptr_t, bool, int64_t, std::string, Array, Object> value_;
};
