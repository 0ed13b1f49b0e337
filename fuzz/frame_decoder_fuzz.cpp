// Feeds the simulator's frame decoder arbitrary bytes in chunks of arbitrary sizes, and checks
// that how the stream is cut never changes what is decoded.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "sim/frame_decoder.h"

namespace {

struct Outcome {
  std::vector<sim::DecodedFrame> frames;
  std::vector<uint8_t> otherBytes;

  bool operator==(const Outcome&) const = default;
};

template <typename NextChunk>
Outcome Decode(const uint8_t* data, size_t size, NextChunk nextChunk) {
  Outcome out;
  sim::FrameDecoder decoder(
      [&](sim::DecodedFrame frame) {
        if (frame.payload.size() != frame.length) std::abort();
        out.frames.push_back(std::move(frame));
      },
      [&](const uint8_t* bytes, size_t n) {
        if (n == 0) std::abort();
        out.otherBytes.insert(out.otherBytes.end(), bytes, bytes + n);
      });
  for (size_t at = 0; at < size;) {
    const size_t n = std::min(nextChunk(), size - at);
    decoder.Feed(data + at, n);
    at += n;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Outcome whole = Decode(data, size, [size] { return size; });
  // The chunk sizes come from the input itself, so that a crash reproduces from its file.
  uint32_t state = 2166136261u;
  for (size_t i = 0; i < size; ++i) state = (state ^ data[i]) * 16777619u;
  const Outcome pieces = Decode(data, size, [&state] {
    state = state * 1103515245u + 12345u;
    return size_t{1} + (state >> 16) % 97;
  });
  if (whole != pieces) std::abort();
  return 0;
}
