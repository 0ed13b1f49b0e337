#include "fonts/scramble_key.h"

#include "util/settings.h"
#include "util/text.h"

namespace {

constexpr std::string_view kVariable = "VANTORN_FONT_SCRAMBLE_KEY";
constexpr std::string_view kName = "font_scramble_key";

Result<std::optional<FontScrambleKey>> ParseFontScrambleKey(const SettingValue& setting) {
  FontScrambleKey key{};
  const std::string& text = setting.value;
  bool good = text.size() == 2 * key.size();
  for (size_t i = 0; good && i < key.size(); ++i) {
    const int high = HexDigit(text[2 * i]);
    const int low = HexDigit(text[2 * i + 1]);
    good = high >= 0 && low >= 0;
    key[i] = static_cast<uint8_t>(high << 4 | low);
  }
  // The value itself stays out of the message: it is a secret of the printers' maker.
  if (!good) {
    return Failure{0, "the font scramble key (" + std::string(kName) + ", " +
                          std::string(kVariable) + ") read from " + setting.where +
                          " is not 14 hexadecimal digits"};
  }
  return std::optional<FontScrambleKey>{key};
}

}  // namespace

Result<std::optional<FontScrambleKey>> ReadFontScrambleKey() {
  auto setting = ReadSetting(kVariable, kName, SettingFiles());
  if (!setting) return setting.failure();
  if (!setting.value()) return std::optional<FontScrambleKey>{};
  return ParseFontScrambleKey(*setting.value());
}
