// Reads back the grey PNG files the programs write, checking what a viewer would refuse.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace testing_support {

struct GreyPicture {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> pixels;  // rows top first, a byte a pixel
  std::string error;            // why the file is not a good 8-bit grey PNG; "" when it is

  uint8_t At(uint32_t x, uint32_t y) const { return pixels[size_t{y} * width + x]; }
};

// Checks the signature, every chunk's CRC, the IHDR (8-bit grey, no interlace), the chunk order
// and the zlib stream, and takes the rows out of their filters (unfiltered rows only: the writer
// writes no others).
GreyPicture ReadGreyPng(std::span<const uint8_t> file);

}  // namespace testing_support
