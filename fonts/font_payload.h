// The bytes the font job sends for one font family: the catalogue image itself, handed over in
// place, or a working copy that lives only as long as the payload object (a scrambled image, or
// the two images of code 8 one behind the other).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "fonts/catalogue.h"
#include "fonts/scramble.h"

class FontPayload {
 public:
  // The entry's payload as stored: its image in place, or for two images a copy of both.
  static FontPayload Stored(const FontFamilyEntry& entry);
  // The stored payload scrambled with key, as a working copy.
  static FontPayload Scrambled(const FontFamilyEntry& entry, const FontScrambleKey& key);

  FontPayload(FontPayload&&) noexcept = default;
  FontPayload& operator=(FontPayload&&) noexcept = default;
  FontPayload(const FontPayload&) = delete;
  FontPayload& operator=(const FontPayload&) = delete;

  // Valid while this object lives.
  std::span<const uint8_t> bytes() const { return copy_.empty() ? inPlace_ : copy_; }
  // Whether the bytes are a working copy of this object's own rather than the catalogue's.
  bool copied() const { return !copy_.empty(); }

 private:
  explicit FontPayload(std::span<const uint8_t> inPlace) : inPlace_(inPlace) {}
  explicit FontPayload(std::vector<uint8_t> copy) : copy_(std::move(copy)) {}

  std::span<const uint8_t> inPlace_;
  std::vector<uint8_t> copy_;
};
