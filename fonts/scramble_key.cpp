#include "fonts/scramble_key.h"

#include "util/settings.h"
#include "util/text.h"

namespace {

constexpr std::string_view kVariable = "VANTORN_FONT_SCRAMBLE_KEY";
constexpr std::string_view kName = kFontScrambleKeySetting;

// The key is a secret of the printers' maker: a file any user may read gives it away.
std::string ExposureWarning(const SettingValue& setting) {
  if (setting.exposure.empty()) return {};
  return "the font scramble key is read from " + setting.file + ", which " + setting.exposure;
}

Result<std::optional<ConfiguredScrambleKey>, ScrambleKeyError> ParseFontScrambleKey(
    const SettingValue& setting) {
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
    return Failure{ScrambleKeyError::kKeyMalformed,
                   "the font scramble key (" + std::string(kName) + ", " + std::string(kVariable) +
                       ") read from " + setting.where + " is not 14 hexadecimal digits"};
  }
  return std::optional<ConfiguredScrambleKey>{{key, ExposureWarning(setting)}};
}

}  // namespace

Result<std::optional<ConfiguredScrambleKey>, ScrambleKeyError> ReadFontScrambleKey() {
  auto setting = ReadSetting(kVariable, kName, SettingFiles());
  if (!setting) return Failure{ScrambleKeyError::kKeyUnreadable, setting.failure().reason};
  if (!setting.value()) return std::optional<ConfiguredScrambleKey>{};
  return ParseFontScrambleKey(*setting.value());
}

ScrambleKeySearch FontScrambleKeySearch() {
  const std::vector<std::string> files = SettingFiles();
  return {files, std::string(kName), std::string(kVariable), UnknownSettingLines(files)};
}
