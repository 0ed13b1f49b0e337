// What each ModelCode means, in one table: the tags that name it in a firmware file and in a
// printer's model token, the ".fmw" name that gives it, and what the rules do for it (mode bases,
// the stretch of a firmware file that goes out, the wireless route, the module it is for). The file
// scan, the printer-side scans, the name rule and the firmware, wireless and font rules all read
// it, so that a model is added or changed in one place.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

#include "printer/identify_result.h"

// The ModelCodes of wireless module firmware files, and of the printer's wireless module once the
// wireless rules have found it.
inline constexpr int kBluetoothModule = 50;
inline constexpr int kWifiModule = 51;

// What the firmware job sends of a file of a code.
enum class ImageStretch : uint8_t {
  NoImage,     // nothing: the job refuses the file
  Small,       // the first 0x50000 bytes
  Large,       // the first 0x78000 bytes
  PastOffset,  // all after the first 0x20000 bytes
  Marked,      // the whole file: a marked file's model
};
// How the wireless rules ask a printer of a code about its module.
enum class WirelessRoute : uint8_t {
  NoWireless,            // they do not: the printer cannot take a module's firmware
  BluetoothState,        // the Bluetooth state probe
  WifiModuleFromV504,    // the WiFi module probe, once the firmware version is 504 or later
  WifiModuleAnyVersion,  // the WiFi module probe, whatever version the token names
};

// How a file tag is searched for (FindTag, engine/model_tag_scan.h).
enum class TagSearch : uint8_t {
  Whole,     // all its bytes in a row
  FollowUp,  // its last two characters may follow the rest within 15 bytes
  // As FollowUp; the digits 5 and 2 just before the follow-up also mark the file (FileScan::rm52).
  FollowUpMarksRm52,
};

// Each scan runs its steps in order and the last hit wins, so a tag's step is its precedence. A
// tag with `after` is looked for only when the step of that text (an earlier one, in the same
// scan) hit.
struct FileTag {
  std::string_view text;
  int step = 0;
  std::string_view after{};
  TagSearch search = TagSearch::Whole;
};

// Which of the two printer-side scans a token tag belongs to: the firmware and wireless jobs' or
// the font query's own variant.
enum class TokenScans : uint8_t { Both, FirmwareOnly, FontOnly };
struct TokenTag {
  std::string_view text;
  int step = 0;
  std::string_view after{};
  TokenScans scans = TokenScans::Both;
  int versionBelow = 0;       // when not 0, hits only when the token's version is below it
  bool namesNoModel = false;  // a hit takes the scan's code back to 0
};

// The start of a ".fmw" file name that gives a code: its first caseFree characters in either case,
// the rest as written. Its first letter names the family: a ".fmw" name of another family's
// letter is refused.
struct FmwName {
  std::string_view head;
  size_t caseFree = 0;
};

// A code's few tags, written in place in its row.
template <typename Tag>
class TagList {
 public:
  constexpr TagList() = default;
  constexpr TagList(std::initializer_list<Tag> tags) {
    for (const Tag& tag : tags) tags_[size_++] = tag;
  }
  constexpr std::span<const Tag> all() const { return {tags_, size_}; }

 private:
  Tag tags_[8]{};
  size_t size_ = 0;
};

// A row for each code that means anything to the rules.
struct ModelRow {
  int code;
  // The firmware mode base of a file of this code, the same for a printer of the code and for one
  // in recovery mode.
  std::optional<int32_t> base;
  ImageStretch image;  // of a firmware file of this code
  // The font job's mode base for a printer of this code.
  std::optional<int32_t> fontBase;
  WirelessRoute wireless;  // for a printer of this code
  // The wireless module a file of this code is for, as a technician says it; empty for printer
  // firmware.
  std::string_view module;
  TagList<FileTag> fileTags;    // in a tagged firmware image
  TagList<TokenTag> tokenTags;  // in the printer's model token
  FmwName fmwName;              // none when head is empty
};

inline constexpr std::array<ModelRow, 23> kModels = [] {
  using enum ImageStretch;
  using enum WirelessRoute;
  using enum TokenScans;
  using enum TagSearch;
  constexpr std::nullopt_t none = std::nullopt;
  constexpr int32_t first = kFirmwareBaseFirstGroup;
  constexpr int32_t second = kFirmwareBaseSecondGroup;
  constexpr int32_t fontFirst = kFontBaseFirstGroup;
  constexpr int32_t fontSecond = kFontBaseSecondGroup;
  // clang-format off
  return std::array<ModelRow, 23>{{
      // code   firmware base         image       font base   wireless               module
      //        file tags {text, step, after, search}
      //        token tags {text, step, after, scans, version below, names no model}
      //        ".fmw" name {head, letters in either case}
      {1,       first,                Small,      fontFirst,  WifiModuleFromV504,    "",
                {{"_M31", 2}, {"_GXZH", 5}, {"_P508", 6}, {"_P317", 7}, {"_D44JKLWV5", 8},
                 {"_D44JKLW2V5", 9}},
                {{"_NA72", 0}, {"_M31", 1}, {"_P508", 4}, {"_GXZH", 8}, {"_P317", 9},
                 {"_D44JKLWV5", 10}, {"_D44JKLW2V5", 11}},
                {}},
      {2,       first,                Small,      fontFirst,  NoWireless,            "",
                {{"_W66J", 0}}, {{"_W66J", 5}}, {}},
      // Old firmware of code 3 takes no fonts.
      {3,       first,                Small,      fontFirst,  NoWireless,            "",
                {{"_M31QZ", 3, "_M31", FollowUp}},
                {{"QZ", 2, "_M31"}, {"V", 3, "QZ", FontOnly, 518, true}},
                {}},
      {4,       first,                Small,      none,       WifiModuleFromV504,    "",
                {{"_NA19", 1}}, {{"_NA19", 7}}, {}},
      {10,      second,               Large,      fontSecond, NoWireless,            "",
                {{"_BX770", 11}}, {{"_BX770", 13}}, {}},
      {11,      second,               Large,      fontSecond, NoWireless,            "",
                {{"_BX770JD", 12, "_BX770"}}, {{"JD", 14, "_BX770"}}, {}},
      {12,      second,               Large,      fontSecond, BluetoothState,        "",
                {{"_BX770RM", 13, "_BX770", FollowUpMarksRm52}}, {{"RM", 15, "_BX770"}}, {}},
      {15,      second,               Large,      fontSecond, NoWireless,            "",
                {{"_NAQ", 10}}, {{"_NAQ", 16}}, {}},
      {16,      second,               Large,      fontSecond, NoWireless,            "",
                {{"_BY615", 15}}, {{"_BY615", 17}}, {}},
      {17,      second,               Large,      none,       NoWireless,            "",
                {{"_ZUL", 16}}, {{"_ZUL", 18}}, {}},
      {18,      second,               Large,      fontSecond, NoWireless,            "",
                {{"_YIC", 17}}, {{"_YIC", 19}}, {}},
      {19,      second,               Large,      none,       NoWireless,            "",
                {{"_QEW", 18}}, {{"_QEW", 20}}, {}},
      {20,      second,               Large,      none,       NoWireless,            "",
                {{"_HJN382", 19}}, {{"_HJN382", 21}}, {}},
      {21,      kFirmwareBaseCode21,  Large,      none,       NoWireless,            "",
                {{"_UPO", 21}}, {{"_UPO", 23}}, {}},
      {22,      second,               Large,      fontSecond, WifiModuleAnyVersion,  "",
                {{"_XAR", 20}}, {{"_XAR", 22}}, {}},
      {23,      kFirmwareBaseCode23,  PastOffset, none,       NoWireless,            "",
                {{"_CEW58", 22}}, {{"_CEW58", 24}}, {}},
      // The font scan reads _NA72 as code 1 only.
      {24,      first,                Large,      none,       NoWireless,            "",
                {{"_NA72", 4}}, {{"_NA72", 12, "", FirmwareOnly}}, {}},
      {25,      first,                Large,      fontFirst,  NoWireless,            "",
                {{"_W66Y", 14}}, {{"_W66Y", 6}}, {}},
      {30,      none,                 Marked,     none,       NoWireless,            "",
                {}, {}, {"BX550", 2}},
      {31,      none,                 Marked,     none,       NoWireless,            "",
                {}, {}, {"HV340", 1}},
      {47,      kFirmwareBaseCode47,  Large,      none,       NoWireless,            "",
                {{"_LIM9", 23}}, {{"_LIM9", 25, "", FirmwareOnly}}, {}},
      {kBluetoothModule, none,        NoImage,    none,       NoWireless,            "Bluetooth",
                {}, {}, {}},
      {kWifiModule,      none,        NoImage,    none,       NoWireless,            "WiFi",
                {}, {}, {}},
  }};
  // clang-format on
}();

// The row of code, or nullptr for a code that means nothing to the rules.
constexpr const ModelRow* ModelRowOf(int code) {
  for (const ModelRow& row : kModels) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

constexpr bool IsModuleModel(int code) {
  const ModelRow* row = ModelRowOf(code);
  return row != nullptr && !row->module.empty();
}
// The module a wireless ModelCode names, as a technician says it; empty for any other code.
constexpr std::string_view ModuleName(int code) {
  const ModelRow* row = ModelRowOf(code);
  return row != nullptr ? row->module : "";
}

// The scans' steps in their order, as the table gives them: the file scan's and the printer-side
// scans'. onlyAfter is the index of the step that must have hit first.
struct FileStep {
  std::string_view tag;
  int model = 0;
  std::optional<size_t> onlyAfter;
  TagSearch search = TagSearch::Whole;
};
struct TokenStep {
  std::string_view text;
  int model = 0;
  std::optional<size_t> onlyAfter;
  TokenScans scans = TokenScans::Both;
  int versionBelow = 0;
};

namespace model_table {

template <auto Tags>
constexpr size_t CountTags() {
  size_t count = 0;
  for (const ModelRow& row : kModels) count += (row.*Tags).all().size();
  return count;
}

// Each step of a scan once: a step given twice, or none, would leave the order to chance; an
// `after` must name one earlier step of the same scan.
template <auto Tags, size_t N>
constexpr bool StepsAreWhole() {
  for (size_t step = 0; step < N; ++step) {
    size_t count = 0;
    for (const ModelRow& row : kModels) {
      for (const auto& tag : (row.*Tags).all()) {
        if (tag.step < 0 || static_cast<size_t>(tag.step) >= N) return false;
        if (static_cast<size_t>(tag.step) != step) continue;
        ++count;
        if (tag.after.empty()) continue;
        size_t earlier = 0;
        for (const ModelRow& other : kModels) {
          for (const auto& named : (other.*Tags).all()) {
            if (named.text == tag.after && named.step < tag.step) ++earlier;
          }
        }
        if (earlier != 1) return false;
      }
    }
    if (count != 1) return false;
  }
  return true;
}

// ModelRowOf takes the first row of a code: a second would never be read.
constexpr bool OneRowEachCode() {
  for (size_t i = 0; i < kModels.size(); ++i) {
    for (size_t j = i + 1; j < kModels.size(); ++j) {
      if (kModels[i].code == kModels[j].code) return false;
    }
  }
  return true;
}

// No code lists one text twice in a scan: the second would never change its result.
constexpr bool TagsDistinctInEachRow() {
  for (const ModelRow& row : kModels) {
    const std::span<const FileTag> files = row.fileTags.all();
    for (size_t a = 0; a < files.size(); ++a) {
      for (size_t b = a + 1; b < files.size(); ++b) {
        if (files[a].text == files[b].text) return false;
      }
    }
    const std::span<const TokenTag> tokens = row.tokenTags.all();
    for (size_t a = 0; a < tokens.size(); ++a) {
      for (size_t b = a + 1; b < tokens.size(); ++b) {
        if (tokens[a].text == tokens[b].text) return false;
      }
    }
  }
  return true;
}

// The index of the step whose text `after` names, below `before`.
template <auto Tags>
constexpr std::optional<size_t> StepNamed(std::string_view after, int before) {
  if (after.empty()) return std::nullopt;
  for (const ModelRow& row : kModels) {
    for (const auto& tag : (row.*Tags).all()) {
      if (tag.text == after && tag.step < before) return static_cast<size_t>(tag.step);
    }
  }
  return std::nullopt;
}

inline constexpr size_t kFileStepCount = CountTags<&ModelRow::fileTags>();
inline constexpr size_t kTokenStepCount = CountTags<&ModelRow::tokenTags>();
static_assert(StepsAreWhole<&ModelRow::fileTags, kFileStepCount>());
static_assert(StepsAreWhole<&ModelRow::tokenTags, kTokenStepCount>());
static_assert(TagsDistinctInEachRow());
static_assert(OneRowEachCode());

}  // namespace model_table

inline constexpr std::array<FileStep, model_table::kFileStepCount> kFileScan = [] {
  std::array<FileStep, model_table::kFileStepCount> steps{};
  for (const ModelRow& row : kModels) {
    for (const FileTag& tag : row.fileTags.all()) {
      steps[static_cast<size_t>(tag.step)] = {
          tag.text, row.code, model_table::StepNamed<&ModelRow::fileTags>(tag.after, tag.step),
          tag.search};
    }
  }
  return steps;
}();

inline constexpr std::array<TokenStep, model_table::kTokenStepCount> kTokenScan = [] {
  std::array<TokenStep, model_table::kTokenStepCount> steps{};
  for (const ModelRow& row : kModels) {
    for (const TokenTag& tag : row.tokenTags.all()) {
      steps[static_cast<size_t>(tag.step)] = {
          tag.text, tag.namesNoModel ? 0 : row.code,
          model_table::StepNamed<&ModelRow::tokenTags>(tag.after, tag.step), tag.scans,
          tag.versionBelow};
    }
  }
  return steps;
}();

// How FindTag searches for tag: as its step in the file scan says, else whole.
constexpr TagSearch SearchFor(std::string_view tag) {
  for (const FileStep& step : kFileScan) {
    if (step.tag == tag) return step.search;
  }
  return TagSearch::Whole;
}
