// An 8-bit PNG file, grey or RGB, built a row at a time so that a tall picture is never held
// whole: only its compressed stream grows.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// The colour type of the PNG header.
enum class PngColour : uint8_t { Grey = 0, Rgb = 2 };

class PngWriter {
 public:
  PngWriter(uint32_t width, uint32_t height, PngColour colour = PngColour::Grey);
  ~PngWriter();
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  // The next row, top first, 0 black to 255 white: width bytes in grey, three a pixel (red,
  // green, blue) in RGB.
  void AddRow(std::span<const uint8_t> row);
  // The whole file (signature, IHDR, IDAT, IEND), once all height rows are in.
  std::vector<uint8_t> Finish();

 private:
  struct Stream;
  void Deflate(std::span<const uint8_t> bytes, bool last);

  uint32_t width_;
  uint32_t height_;
  PngColour colour_;
  std::unique_ptr<Stream> stream_;
  std::vector<uint8_t> compressed_;
};
