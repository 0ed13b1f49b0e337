// The scrambling some printer models expect of a font image: every nonzero byte exclusive-ORed with
// the byte of a 7-byte key at its position modulo 7, every zero byte left zero.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

using FontScrambleKey = std::array<uint8_t, 7>;

// A new working copy of image, scrambled with key; a byte equal to its key byte comes out zero.
std::vector<uint8_t> ScrambleFontImage(std::span<const uint8_t> image, const FontScrambleKey& key);
