/*
 * Fills an image with a repeatable pattern, then copies the tag over it.
 */
#include "sim/firmware_image.h"

#include <algorithm>

namespace sim {

std::vector<uint8_t> ImageBytes(size_t size, std::string_view tag) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
  // A 10-byte tag needs an image of at least 1010 bytes.
  if (!tag.empty() && kImageTagOffset + tag.size() <= size) {
    std::copy(tag.begin(), tag.end(), bytes.begin() + kImageTagOffset);
  }
  return bytes;
}

}  // namespace sim
