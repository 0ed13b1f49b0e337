/*
 * Turns a JsonValue tree into compact text and reads such text back with a recursive-descent
 * Reader that moves one cursor over the caller's bytes. Parse builds the whole tree, while
 * ForEachInArray walks a top-level array and hands out the wanted strings of one element at a
 * time; both accept the same grammar and nesting depth. Each makes a fresh Reader for its call. A
 * value that fails to read leaves the cursor where it stopped, so the failure is passed straight
 * up as nullopt or false and nothing is tried again from there.
 */
#include "cli/json.h"

#include <algorithm>
#include <charconv>

#include "util/json_quote.h"
#include "util/text.h"

std::string JsonValue::Dump() const {
  std::string out;
  DumpTo(out);
  return out;
}

// Every level appends to the same out, so a nested value is never built as a string of its own and
// copied up.
void JsonValue::DumpTo(std::string& out) const {
  if (std::holds_alternative<std::nullptr_t>(value_)) {
    out += "null";
  } else if (const bool* b = std::get_if<bool>(&value_)) {
    out += *b ? "true" : "false";
  } else if (const int64_t* n = std::get_if<int64_t>(&value_)) {
    out += std::to_string(*n);
  } else if (const std::string* s = std::get_if<std::string>(&value_)) {
    out += JsonQuote(*s);
  } else if (const Array* array = std::get_if<Array>(&value_)) {
    out += '[';
    for (size_t i = 0; i < array->size(); ++i) {
      if (i > 0) out += ',';
      (*array)[i].DumpTo(out);
    }
    out += ']';
  } else {
    // Object is the one alternative left here; a new one added to value_ needs its own branch
    // above, or std::get throws.
    const Object& object = std::get<Object>(value_);
    out += '{';
    for (size_t i = 0; i < object.size(); ++i) {
      if (i > 0) out += ',';
      out += JsonQuote(object[i].first);
      out += ':';
      object[i].second.DumpTo(out);
    }
    out += '}';
  }
}

namespace {

// Deep enough for any report the programs write; a hostile file cannot exhaust the stack.
constexpr int kMaxDepth = 32;

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // Only whitespace may follow the value: for "[] []" the cursor stops at 3 of 5, so the text is
  // refused.
  std::optional<JsonValue> Document() {
    std::optional<JsonValue> value = Value(0);
    SkipSpace();
    if (!value || pos_ != text_.size()) return std::nullopt;
    return value;
  }

  // Elements go to each as they are read, before the rest of the text is checked. A false return
  // can therefore come after earlier elements were already handed over, and a caller that must not
  // act on broken text has to hold its results until true.
  bool EachInArray(const std::vector<std::string_view>& keys,
                   const std::function<bool(const JsonValue::Members&)>& each) {
    SkipSpace();
    if (!Take('[')) return false;
    SkipSpace();
    if (!Take(']')) {
      while (true) {
        JsonValue::Members members(keys.size());
        if (!Kept(keys, members) || !each(members)) return false;
        SkipSpace();
        if (Take(']')) break;
        if (!Take(',')) return false;
      }
    }
    SkipSpace();
    return pos_ == text_.size();
  }

 private:
  // One element of EachInArray: an object's string members of keys into members, the rest skipped.
  // As Find reads a member, the first of its name counts.
  bool Kept(const std::vector<std::string_view>& keys, JsonValue::Members& members) {
    SkipSpace();
    // The array is depth 0, an element 1 and a member's value 2, as Value would count them, so
    // both ways of reading stop at the same nesting.
    if (!Take('{')) return Skip(1);
    SkipSpace();
    if (Take('}')) return true;
    // Kept apart from members because a first value that is no string must still hide later ones:
    // with key ip, {"ip":1,"ip":"x"} leaves nullopt.
    std::vector<bool> seen(keys.size());
    while (true) {
      SkipSpace();
      const std::optional<std::string> key = String();
      SkipSpace();
      if (!key || !Take(':')) return false;
      SkipSpace();
      const auto named = std::find(keys.begin(), keys.end(), *key);
      const size_t index = static_cast<size_t>(named - keys.begin());
      // An unknown name gives index keys.size(), past the end of seen; the test on the left keeps
      // it from being read.
      const bool first = named != keys.end() && !seen[index];
      if (first) seen[index] = true;
      if (first && pos_ < text_.size() && text_[pos_] == '"') {
        std::optional<std::string> value = String();
        if (!value) return false;
        members[index] = std::move(*value);
      } else if (!Skip(2)) {
        return false;
      }
      SkipSpace();
      if (Take('}')) return true;
      if (!Take(',')) return false;
    }
  }

  // Checks one value as Value would read it, keeping nothing of it.
  bool Skip(int depth) {
    SkipSpace();
    if (pos_ >= text_.size() || depth > kMaxDepth) return false;
    const char open = text_[pos_];
    if (open == '{' || open == '[') {
      const char close = open == '{' ? '}' : ']';
      ++pos_;
      SkipSpace();
      if (Take(close)) return true;
      while (true) {
        if (open == '{') {
          SkipSpace();
          if (!String()) return false;
          SkipSpace();
          if (!Take(':')) return false;
        }
        if (!Skip(depth + 1)) return false;
        SkipSpace();
        if (Take(close)) return true;
        if (!Take(',')) return false;
      }
    }
    // Only a scalar gets here, so at most one string is built and dropped, however large the value
    // around it.
    return Value(depth).has_value();
  }

  void SkipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\n' || text_[pos_] == '\r')) {
      ++pos_;
    }
  }

  bool Take(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  // Looks at the prefix alone: in "nullx" the word is taken, and the x left over makes the caller
  // refuse the text.
  bool TakeWord(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  std::optional<JsonValue> Value(int depth) {
    SkipSpace();
    // Depth 32 still passes and 33 does not, so 33 nested arrays are read and a 34th is refused.
    if (pos_ >= text_.size() || depth > kMaxDepth) return std::nullopt;
    const char c = text_[pos_];
    if (c == '{') return ObjectValue(depth);
    if (c == '[') return ArrayValue(depth);
    if (c == '"') {
      std::optional<std::string> s = String();
      if (!s) return std::nullopt;
      return JsonValue(std::move(*s));
    }
    if (TakeWord("true")) return JsonValue(true);
    if (TakeWord("false")) return JsonValue(false);
    if (TakeWord("null")) return JsonValue();
    // Whatever is left must be a number; a stray ']' as in "[1,]" fails there for want of a digit.
    return Number();
  }

  std::optional<JsonValue> ObjectValue(int depth) {
    ++pos_;  // {
    JsonValue::Object object;
    SkipSpace();
    if (Take('}')) return JsonValue(std::move(object));
    while (true) {
      SkipSpace();
      std::optional<std::string> key = String();
      SkipSpace();
      if (!key || !Take(':')) return std::nullopt;
      std::optional<JsonValue> value = Value(depth + 1);
      if (!value) return std::nullopt;
      // Repeated names are all stored; Find picks the first.
      object.emplace_back(std::move(*key), std::move(*value));
      SkipSpace();
      if (Take('}')) return JsonValue(std::move(object));
      if (!Take(',')) return std::nullopt;
    }
  }

  std::optional<JsonValue> ArrayValue(int depth) {
    ++pos_;  // [
    JsonValue::Array array;
    SkipSpace();
    if (Take(']')) return JsonValue(std::move(array));
    while (true) {
      std::optional<JsonValue> value = Value(depth + 1);
      if (!value) return std::nullopt;
      array.push_back(std::move(*value));
      SkipSpace();
      if (Take(']')) return JsonValue(std::move(array));
      if (!Take(',')) return std::nullopt;
    }
  }

  std::optional<unsigned> Hex4() {
    // pos_ never passes the end, so the subtraction cannot wrap.
    if (text_.size() - pos_ < 4) return std::nullopt;
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = HexDigit(text_[pos_++]);
      if (digit < 0) return std::nullopt;
      value = value << 4 | static_cast<unsigned>(digit);
    }
    return value;
  }

  std::optional<std::string> String() {
    if (!Take('"')) return std::nullopt;
    std::string out;
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c == '"') return out;
      // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
      // text would be refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= text_.size()) return std::nullopt;
      const char e = text_[pos_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          std::optional<unsigned> code = Hex4();
          if (!code) return std::nullopt;
          // A surrogate pair names one code point; a lone half becomes U+FFFD.
          if (*code >= 0xD800 && *code < 0xDC00 && TakeWord("\\u")) {
            const std::optional<unsigned> low = Hex4();
            if (!low) return std::nullopt;
            code = *low >= 0xDC00 && *low < 0xE000
                       ? 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00)
                       : 0xFFFD;
          } else if (*code >= 0xD800 && *code < 0xE000) {
            code = 0xFFFD;
          }
          AppendUtf8(out, *code);
          break;
        }
        default:
          return std::nullopt;
      }
    }
    return std::nullopt;
  }

  std::optional<JsonValue> Number() {
    const size_t start = pos_;
    (void)Take('-');
    const size_t digits = pos_;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
    if (pos_ == digits) return std::nullopt;
    // Cut before any fraction or exponent, which are checked for form but not applied: 1.5e3 gives
    // 1.
    const std::string_view whole = text_.substr(start, pos_ - start);
    if (Take('.')) {
      const size_t fraction = pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
      if (pos_ == fraction) return std::nullopt;
    }
    if (Take('e') || Take('E')) {
      if (!Take('+')) (void)Take('-');
      const size_t exponent = pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
      if (pos_ == exponent) return std::nullopt;
    }
    int64_t value = 0;
    const auto [stop, failed] = std::from_chars(whole.data(), whole.data() + whole.size(), value);
    // A number outside int64_t is refused, not clipped.
    if (failed != std::errc() || stop != whole.data() + whole.size()) return std::nullopt;
    return JsonValue(value);
  }

  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace

std::optional<JsonValue> JsonValue::Parse(std::string_view text) {
  return Reader(text).Document();
}

bool JsonValue::ForEachInArray(std::string_view text, const std::vector<std::string_view>& keys,
                               const std::function<bool(const Members&)>& each) {
  return Reader(text).EachInArray(keys, each);
}

// The pointer leads into this tree and lasts only as long as the object is neither changed nor
// destroyed.
const JsonValue* JsonValue::Find(std::string_view key) const {
  const Object* object = std::get_if<Object>(&value_);
  if (object == nullptr) return nullptr;
  for (const auto& [name, value] : *object) {
    if (name == key) return &value;
  }
  return nullptr;
}

// true and false are an alternative of their own, so they give nullopt here, not 1 or 0.
std::optional<int64_t> JsonValue::AsInt() const {
  if (const int64_t* n = std::get_if<int64_t>(&value_)) return *n;
  return std::nullopt;
}
