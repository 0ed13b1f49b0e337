#include "fonts/scramble.h"

#include <cstddef>
#include <cstring>

namespace {

// Eight bytes at a time: a word's bytes are exclusive-ORed with the key bytes of their positions,
// then every byte that was zero in the image is cleared again. Seven words make 56 bytes, a whole
// number of key turns, so each block starts at the key's first byte.
constexpr size_t kWord = sizeof(uint64_t);
constexpr size_t kBlock = 7 * kWord;
constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
constexpr uint64_t kOnes = 0x0101010101010101ULL;

// 0xFF in every byte of x that is not zero, 0x00 in the others.
uint64_t NonzeroBytes(uint64_t x) {
  const uint64_t high = ((x & kLow7) + kLow7) | x;
  return ((high >> 7) & kOnes) * 0xFF;
}

}  // namespace

std::vector<uint8_t> ScrambleFontImage(std::span<const uint8_t> image, const FontScrambleKey& key) {
  std::vector<uint8_t> copy(image.size());
  uint64_t keyWords[7];
  for (size_t w = 0; w < 7; ++w) {
    uint8_t bytes[kWord];
    for (size_t b = 0; b < kWord; ++b) bytes[b] = key[(w * kWord + b) % key.size()];
    std::memcpy(&keyWords[w], bytes, kWord);
  }
  const uint8_t* in = image.data();
  uint8_t* out = copy.data();
  const size_t blocks = image.size() / kBlock;
  for (size_t block = 0; block < blocks; ++block, in += kBlock, out += kBlock) {
    for (size_t w = 0; w < 7; ++w) {
      uint64_t x;
      std::memcpy(&x, in + w * kWord, kWord);
      const uint64_t y = (x ^ keyWords[w]) & NonzeroBytes(x);
      std::memcpy(out + w * kWord, &y, kWord);
    }
  }
  for (size_t i = blocks * kBlock; i < image.size(); ++i, ++in, ++out) {
    if (*in != 0) *out = static_cast<uint8_t>(*in ^ key[i % key.size()]);
  }
  return copy;
}
