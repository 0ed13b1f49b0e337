/*
 * Decodes a PNG held in memory into a Picture. Both public readers go through ReadPng, differing
 * only in the colour type they ask for: it walks the chunks, joins the IDAT data into one zlib
 * stream, inflates that and drops each row's filter byte. The first check that fails sets error
 * and returns at once, so callers must look at error before using the size or pixels.
 */
#include "testing/png_reader.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace testing_support {

namespace {

uint32_t Uint32At(std::span<const uint8_t> bytes, size_t offset) {
  return uint32_t{bytes[offset]} << 24 | uint32_t{bytes[offset + 1]} << 16 |
         uint32_t{bytes[offset + 2]} << 8 | bytes[offset + 3];
}

// The IHDR colour types the writer writes.
constexpr uint8_t kGrey = 0;
constexpr uint8_t kRgb = 2;

Picture ReadPng(std::span<const uint8_t> file, uint8_t colourType) {
  Picture picture;
  picture.samples = colourType == kRgb ? 3 : 1;
  constexpr std::array<uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (file.size() < 8 || !std::equal(kSignature.begin(), kSignature.end(), file.begin())) {
    picture.error = "no PNG signature";
    return picture;
  }
  std::vector<uint8_t> stream;
  std::vector<std::string> types;
  for (size_t offset = 8; offset < file.size();) {
    if (file.size() - offset < 12) {
      picture.error = "a chunk is cut short";
      return picture;
    }
    const uint32_t length = Uint32At(file, offset);
    // The 12 bytes are the length, type and CRC around the data. Comparing length with what is
    // left, instead of adding it to offset, keeps a huge length from wrapping past the check.
    if (file.size() - offset - 12 < length) {
      picture.error = "a chunk is cut short";
      return picture;
    }
    const std::string type(file.begin() + static_cast<ptrdiff_t>(offset + 4),
                           file.begin() + static_cast<ptrdiff_t>(offset + 8));
    const std::span<const uint8_t> data = file.subspan(offset + 8, length);
    // The CRC covers the type and the data but not the length field, hence the start at offset +
    // 4.
    const uLong crc = crc32_z(crc32_z(0, nullptr, 0), file.data() + offset + 4, length + 4);
    if (Uint32At(file, offset + 8 + length) != crc) {
      picture.error = "bad CRC in " + type;
      return picture;
    }
    types.push_back(type);
    if (type == "IHDR") {
      // The length test comes first so that data[8] to data[12] exist when they are read.
      if (length != 13 || data[8] != 8 || data[9] != colourType || data[10] != 0 || data[11] != 0 ||
          data[12] != 0) {
        picture.error = colourType == kRgb ? "not an 8-bit RGB PNG" : "not an 8-bit grey PNG";
        return picture;
      }
      picture.width = Uint32At(data, 0);
      picture.height = Uint32At(data, 4);
    } else if (type == "IDAT") {
      stream.insert(stream.end(), data.begin(), data.end());
    }
    offset += 12 + length;
  }
  if (types.size() < 3 || types.front() != "IHDR" || types.back() != "IEND") {
    picture.error = "chunks out of order";
    return picture;
  }

  // A 4 by 2 RGB picture has rows of 4 * 3 + 1 = 13 bytes, so raw gets 27 and the stream must
  // inflate to exactly 26.
  const size_t rowBytes = size_t{picture.width} * picture.samples + 1;
  std::vector<uint8_t> raw(rowBytes * picture.height + 1);  // one more: a stream that runs over
  uLongf rawSize = static_cast<uLongf>(raw.size());
  if (uncompress(raw.data(), &rawSize, stream.data(), static_cast<uLong>(stream.size())) != Z_OK ||
      rawSize != raw.size() - 1) {
    picture.error = "the image data does not inflate to its rows";
    return picture;
  }
  for (uint32_t y = 0; y < picture.height; ++y) {
    const uint8_t* row = raw.data() + y * rowBytes;
    if (row[0] != 0) {
      picture.error = "a filtered row";
      return picture;
    }
    picture.pixels.insert(picture.pixels.end(), row + 1, row + rowBytes);
  }
  return picture;
}

}  // namespace

Picture ReadGreyPng(std::span<const uint8_t> file) {
  return ReadPng(file, kGrey);
}

Picture ReadRgbPng(std::span<const uint8_t> file) {
  return ReadPng(file, kRgb);
}

}  // namespace testing_support
