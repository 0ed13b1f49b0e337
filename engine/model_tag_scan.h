// The file-side model tag scan of a firmware file and the tag search it is made of. Pure functions
// over the file's bytes; FILE OPEN and `vantorn inspect` run them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "printer/model_token.h"

// A tagged firmware image is exactly this long; any other file needs the marker (kFileMarker).
inline constexpr size_t kTaggedImageSize = 524'288;

// 1 when tag occurs at a start position below limit with all its bytes inside data, else 0.
// A tag the model table marks for a follow-up search (_M31QZ, _BX770RM) is searched so: its last
// two characters may follow the rest of the tag within 15 bytes, and every occurrence is looked at;
// for _BX770RM the digits 5 and 2 just before its follow-up set rm52Seen (which is never cleared
// here).
int FindTag(std::span<const uint8_t> data, std::string_view tag, size_t limit, bool& rm52Seen);

enum class FileKind { Tagged, Marked, Rejected };

struct FileScan {
  FileKind kind = FileKind::Rejected;
  int model = 0;                       // ModelCode of a tagged image, by the last step that hit
  std::vector<std::string_view> tags;  // the tags of the steps that hit, in step order
  bool rm52 = false;                   // the digits 5 and 2 stood before _BX770RM's follow-up
};

// What FILE OPEN makes of a file's whole contents.
FileScan ScanFirmwareFile(std::span<const uint8_t> file);

const char* FileKindName(FileKind kind);  // "tagged", "marked", "rejected"
