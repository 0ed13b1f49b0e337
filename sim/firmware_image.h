// Firmware images of our own making, for demos, tests and benchmarks: no real firmware file is
// ever needed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace sim {

// Where the model tag sits in an image.
inline constexpr size_t kImageTagOffset = 1000;

// size bytes whose consecutive values step by 7, which no model tag does, so that the only tag in
// the image is `tag`, at kImageTagOffset (none when empty, or when it would not fit).
std::vector<uint8_t> ImageBytes(size_t size, std::string_view tag = {});

}  // namespace sim
