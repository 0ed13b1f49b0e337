/*
 * Decides what a firmware file is from its size and the tags in it. A file of exactly
 * kTaggedImageSize goes through the steps of kFileScan in order, and a later hit replaces the
 * model an earlier one gave; a file of another size is searched only for kFileMarker. Both ways
 * end in Find, which runs either one plain search or the loop of FindFollowUp, both built on
 * NextMatch. The rm52 flag travels down by reference and is only ever set.
 */
#include "engine/model_tag_scan.h"

#include <string.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>

#include "printer/model_table.h"

namespace {

// Counted from the prefix's first byte, not its last: with _M31 at 0, the follow-up may start as
// late as 15.
constexpr size_t kFollowUpWindow = 15;

// The first position at or after from, and below limit, where needle starts with all its bytes
// inside data.
std::optional<size_t> NextMatch(std::span<const uint8_t> data, std::string_view needle, size_t from,
                                size_t limit) {
  if (needle.empty() || limit == 0 || from >= limit) return std::nullopt;
  // limit bounds where a match starts, not where it ends: with limit 10 and a 4-byte needle, end
  // is at most 13, so a match at 9 fits and one at 10 does not.
  const size_t end = std::min(data.size(), limit - 1 + needle.size());
  if (from >= end || end - from < needle.size()) return std::nullopt;
#ifdef _WIN32
  // Windows' C library has no memmem.
  const auto first = data.begin() + static_cast<ptrdiff_t>(from);
  const auto last = data.begin() + static_cast<ptrdiff_t>(end);
  const auto hit =
      std::search(first, last,
                  std::boyer_moore_horspool_searcher(
                      reinterpret_cast<const uint8_t*>(needle.data()),
                      reinterpret_cast<const uint8_t*>(needle.data()) + needle.size()));
  if (hit == last) return std::nullopt;
  return static_cast<size_t>(hit - data.begin());
#else
  const void* hit = memmem(data.data() + from, end - from, needle.data(), needle.size());
  if (hit == nullptr) return std::nullopt;
  return static_cast<size_t>(static_cast<const uint8_t*>(hit) - data.data());
#endif
}

int FindFollowUp(std::span<const uint8_t> data, std::string_view tag, TagSearch search,
                 size_t limit, bool& rm52Seen) {
  // tag needs at least two characters, or these sizes wrap around.
  const std::string_view prefix = tag.substr(0, tag.size() - 2);
  const uint8_t first = static_cast<uint8_t>(tag[tag.size() - 2]);
  const uint8_t second = static_cast<uint8_t>(tag[tag.size() - 1]);
  int found = 0;
  size_t p = 0;
  while (const std::optional<size_t> at = NextMatch(data, prefix, p, limit)) {
    p = *at;
    std::optional<size_t> followUp;
    for (size_t q = p + 1; q <= p + kFollowUpWindow && q + 1 < data.size(); ++q) {
      if (data[q] == first && data[q + 1] == second) {
        followUp = q;
        break;
      }
    }
    if (!followUp) {
      // Resumes 16 bytes on, so another prefix inside a window that missed is not tried.
      p += kFollowUpWindow + 1;
      continue;
    }
    const size_t q = *followUp;
    found = 1;
    // One byte lies between the digits and the follow-up: in _BX77052xRM the follow-up is at 9,
    // the digits at 6 and 7.
    if (search == TagSearch::FollowUpMarksRm52 && q >= 3 && data[q - 3] == '5' &&
        data[q - 2] == '2') {
      rm52Seen = true;
    }
    // Goes on after a hit, since a later occurrence may still set rm52Seen.
    p = q + 1;
  }
  return found;
}

int Find(std::span<const uint8_t> data, std::string_view tag, TagSearch search, size_t limit,
         bool& rm52Seen) {
  if (search != TagSearch::Whole) return FindFollowUp(data, tag, search, limit, rm52Seen);
  return NextMatch(data, tag, 0, limit) ? 1 : 0;
}

}  // namespace

int FindTag(std::span<const uint8_t> data, std::string_view tag, size_t limit, bool& rm52Seen) {
  return Find(data, tag, SearchFor(tag), limit, rm52Seen);
}

FileScan ScanFirmwareFile(std::span<const uint8_t> file) {
  FileScan scan;
  if (file.size() == kTaggedImageSize) {
    scan.kind = FileKind::Tagged;
    std::array<bool, kFileScan.size()> hit{};
    for (size_t i = 0; i < kFileScan.size(); ++i) {
      const FileStep& step = kFileScan[i];
      if (step.onlyAfter && !hit[*step.onlyAfter]) continue;
      hit[i] = Find(file, step.tag, step.search, kTaggedImageSize, scan.rm52) == 1;
      if (!hit[i]) continue;
      scan.model = step.model;
      scan.tags.push_back(step.tag);
    }
    return scan;
  }
  bool unused = false;
  scan.kind =
      FindTag(file, kFileMarker, file.size(), unused) == 1 ? FileKind::Marked : FileKind::Rejected;
  return scan;
}

const char* FileKindName(FileKind kind) {
  switch (kind) {
    case FileKind::Tagged:
      return "tagged";
    case FileKind::Marked:
      return "marked";
    case FileKind::Rejected:
      break;
  }
  return "rejected";
}
