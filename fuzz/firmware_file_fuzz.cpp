// Feeds arbitrary file contents through FILE OPEN's scan, and arbitrary data and limits through
// both modes of the tag search: every comparison must stay inside the data.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

#include "engine/model_tag_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  // The first byte chooses the limit, so that limits past the data's end are tried as well.
  const size_t limit = size == 0 ? 0 : data[0];
  const std::span<const uint8_t> rest = input.subspan(size == 0 ? 0 : 1);
  bool rm52 = false;
  for (std::string_view tag : {"_M31QZ", "_BX770RM", "_UPO", "Qox"}) {
    if (FindTag(rest, tag, limit, rm52) > 1) std::abort();
  }
  const FileScan other = ScanFirmwareFile(rest);
  if (other.kind == FileKind::Tagged && rest.size() != kTaggedImageSize) std::abort();
  if (other.kind != FileKind::Tagged && (other.model != 0 || !other.tags.empty())) std::abort();

  // The same bytes at the very end of a tagged image, so that tags run up to and past its end.
  static std::vector<uint8_t> image(kTaggedImageSize);
  std::fill(image.begin(), image.end(), 0);
  const size_t take = std::min(rest.size(), image.size());
  std::copy(rest.end() - static_cast<std::ptrdiff_t>(take), rest.end(),
            image.end() - static_cast<std::ptrdiff_t>(take));
  const FileScan tagged = ScanFirmwareFile(image);
  if (tagged.kind != FileKind::Tagged || tagged.tags.size() > 24) std::abort();
  return 0;
}
