// The little JSON the `vantorn` command prints: built as a tree, written compact on one line. It
// also reads JSON back: a run of several printers reads its children's reports and progress lines,
// and the list `vantorn discover --json` wrote.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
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

  // The value text holds, whitespace around it allowed; nullopt when it is not JSON. A number with
  // a fraction or an exponent keeps its integer part: the values read are counts.
  static std::optional<JsonValue> Parse(std::string_view text);

  // Reads text as a JSON array of objects one element at a time, keeping of each only the string
  // members named in keys (in that order; nullopt for one absent, or not a string, or an element
  // that is no object) and checking the rest as JSON without keeping it: the memory held is one
  // element's kept strings, whatever the array holds. each returns false to stop; false when it
  // did, or when text is not a JSON array.
  using Members = std::vector<std::optional<std::string>>;
  static bool ForEachInArray(std::string_view text, const std::vector<std::string_view>& keys,
                             const std::function<bool(const Members&)>& each);

  // The member key of an object (the first of that name); nullptr when this is no object or has
  // no such member.
  const JsonValue* Find(std::string_view key) const;
  const std::string* AsString() const { return std::get_if<std::string>(&value_); }
  const bool* AsBool() const { return std::get_if<bool>(&value_); }
  const Array* AsArray() const { return std::get_if<Array>(&value_); }
  std::optional<int64_t> AsInt() const;
  bool IsNull() const { return std::holds_alternative<std::nullptr_t>(value_); }

 private:
  void DumpTo(std::string& out) const;

  std::variant<std::nullptr_t, bool, int64_t, std::string, Array, Object> value_;
};
