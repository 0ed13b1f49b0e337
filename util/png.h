// An 8-bit greyscale PNG file, built a row at a time so that a tall picture is never held whole:
// only its compressed stream grows.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class GreyPng {
 public:
  GreyPng(uint32_t width, uint32_t height);
  ~GreyPng();
  GreyPng(const GreyPng&) = delete;
  GreyPng& operator=(const GreyPng&) = delete;

  // The next row, top first: width bytes, 0 black to 255 white.
  void AddRow(std::span<const uint8_t> row);
  // The whole file (signature, IHDR, IDAT, IEND), once all height rows are in.
  std::vector<uint8_t> Finish();

 private:
  struct Stream;
  void Deflate(std::span<const uint8_t> bytes, bool last);

  uint32_t width_;
  uint32_t height_;
  std::unique_ptr<Stream> stream_;
  std::vector<uint8_t> compressed_;
};
