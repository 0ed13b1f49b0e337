// Reads back the PNG files the programs write (grey sheets, RGB window pictures), checking what a
// viewer would refuse.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace testing_support {

struct Picture {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t samples = 1;         // bytes a pixel: 1 grey, 3 red, green and blue
  std::vector<uint8_t> pixels;  // rows top first
  std::string error;  // why the file is not a good PNG of the kind asked for; "" when it is

  uint8_t At(uint32_t x, uint32_t y, uint32_t sample = 0) const {
    return pixels[(size_t{y} * width + x) * samples + sample];
  }
};

// Checks the signature, every chunk's CRC, the IHDR (8-bit grey, or 8-bit RGB, no interlace), the
// chunk order and the zlib stream, and takes the rows out of their filters (unfiltered rows only:
// the writer writes no others).
Picture ReadGreyPng(std::span<const uint8_t> file);
Picture ReadRgbPng(std::span<const uint8_t> file);

}  // namespace testing_support
