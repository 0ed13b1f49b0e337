#include "util/sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

namespace {

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The published test vectors, and the lengths around the end of a block, where the padding
// spills into a second block (55 bytes fit with the length, 56 do not; 64 fill a block whole).
TEST(Sha256Hex, KnownDigests) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {std::string(1'000'000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& [text, digest] : cases) {
    EXPECT_EQ(Sha256Hex(Bytes(text)), digest) << text.size() << " bytes";
  }
}

// A payload sent as two images one behind the other hashes as one buffer, wherever the parts end
// within a block.
TEST(Sha256Hex, PartsHashAsOneBuffer) {
  std::string text(1000, '\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 7);
  const std::string whole = Sha256Hex(Bytes(text));
  for (const size_t first : {0, 1, 55, 63, 64, 65, 130, 999, 1000}) {
    for (const size_t second : {size_t{0}, size_t{1}, size_t{64}}) {
      const std::span<const uint8_t> bytes = Bytes(text);
      const size_t middle = std::min(second, bytes.size() - first);
      const std::span<const uint8_t> parts[] = {bytes.first(first), bytes.subspan(first, middle),
                                                bytes.subspan(first + middle)};
      EXPECT_EQ(Sha256Hex(parts), whole) << first << " + " << middle;
    }
  }
}

}  // namespace
