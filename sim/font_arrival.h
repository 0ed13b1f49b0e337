// What a font printer makes of a download frame: whether it is a font download, which payload of
// the font catalogue it carries, and whether its glyphs are the catalogue's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "fonts/scramble.h"

namespace sim {

// Whether mode is the mode byte of a font download: a font mode base with the font job's bits.
bool IsFontMode(uint8_t mode);

struct FontArrival {
  // The font family whose payload it is, or is nearest to among those of its size; 0 when no
  // payload of the catalogue has its size.
  int family = 0;
  std::string image;       // "FONT_KOREAN2", or "FONT_GB2312+FONT_KOREAN"; empty with family 0
  bool scrambled = false;  // it is that payload scrambled with the printer's key
  // It is that payload scrambled with a key other than the printer's (or the printer has none):
  // the printer would store garbage, and the nearest payload by differing slots would name
  // another image of the same size.
  bool otherKey = false;
  size_t slots = 0;           // glyph slots of 72 bytes in it, a short last one included
  size_t differingSlots = 0;  // slots that are not the catalogue's; 0: the glyphs match
};

// key: the printer's font scramble key. A printer without one takes every payload as stored, so
// a scrambled one matches nothing.
FontArrival RecognizeFont(std::span<const uint8_t> payload,
                          const std::optional<FontScrambleKey>& key);

}  // namespace sim
