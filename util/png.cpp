/*
 * Builds a PNG file from rows of samples. Each row passes through a single zlib stream whose
 * output gathers in compressed_; Finish ends that stream and wraps the result in the file's
 * chunks. All rows must therefore go in before Finish.
 */
#include "util/png.h"

#include <zlib.h>

#include <array>
#include <cassert>
#include <new>
#include <string_view>

struct PngWriter::Stream {
  // Zeroed because deflateInit reads the allocator fields: null there selects zlib's own
  // allocator.
  z_stream z{};
};

namespace {

void PutUint32(std::vector<uint8_t>& out, uint32_t value) {
  // Most significant byte first, as PNG stores its integers: 258 becomes 00 00 01 02.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// A chunk: its length, type, data and the CRC of type and data.
void PutChunk(std::vector<uint8_t>& out, std::string_view type, std::span<const uint8_t> data) {
  PutUint32(out, static_cast<uint32_t>(data.size()));
  // The CRC starts at the type, so the length written just before is left out of it.
  const size_t typeStart = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32_z(crc32_z(0, nullptr, 0), out.data() + typeStart, out.size() - typeStart);
  PutUint32(out, static_cast<uint32_t>(crc));
}

}  // namespace

PngWriter::PngWriter(uint32_t width, uint32_t height, PngColour colour)
    : width_(width), height_(height), colour_(colour), stream_(std::make_unique<Stream>()) {
  // Only a lack of memory makes the default settings fail.
  if (deflateInit(&stream_->z, Z_DEFAULT_COMPRESSION) != Z_OK) throw std::bad_alloc();
}

PngWriter::~PngWriter() {
  // Frees zlib's state even when Finish was never called.
  deflateEnd(&stream_->z);
}

void PngWriter::Deflate(std::span<const uint8_t> bytes, bool last) {
  z_stream& z = stream_->z;
  // zlib's field is not const, but deflate only reads the input.
  z.next_in = const_cast<Bytef*>(bytes.data());
  z.avail_in = static_cast<uInt>(bytes.size());
  std::array<uint8_t, 16384> chunk;
  int status = Z_OK;
  do {
    z.next_out = chunk.data();
    z.avail_out = static_cast<uInt>(chunk.size());
    status = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
    compressed_.insert(compressed_.end(), chunk.data(),
                       chunk.data() + (chunk.size() - z.avail_out));
  } while (z.avail_out == 0 || (last && status != Z_STREAM_END));
}

void PngWriter::AddRow(std::span<const uint8_t> row) {
  assert(row.size() == size_t{width_} * (colour_ == PngColour::Rgb ? 3 : 1));
  // PNG puts a filter type before each row; 0 means the samples follow unchanged.
  constexpr std::array<uint8_t, 1> kNoFilter{0};
  Deflate(kNoFilter, false);
  Deflate(row, false);
}

std::vector<uint8_t> PngWriter::Finish() {
  Deflate({}, true);
  std::vector<uint8_t> file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutUint32(header, width_);
  PutUint32(header, height_);
  // 8 bits a sample, the colour type, deflate, adaptive filtering (every row unfiltered), no
  // interlace.
  header.insert(header.end(), {8, static_cast<uint8_t>(colour_), 0, 0, 0});
  PutChunk(file, "IHDR", header);
  PutChunk(file, "IDAT", compressed_);
  PutChunk(file, "IEND", {});
  return file;
}
