// Where each glyph lives in the font images: the printer's font memory is an array of 72-byte
// glyph slots, and each image fills its slots from runs of character codes in code order. The
// generator that builds the images and the tool that looks a character up read the same table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "fonts/catalogue.h"

// The code spaces the images are laid out in. The double-byte sets count their codes as a lead
// byte (a row) and a trail byte (a cell); each row has the same cells:
//   KS X 1001 and GB2312 in their EUC form, cells A1 to FE (94 a row);
//   JIS X 0208 in its 7-bit form, cells 20 to 7F (96 a row, 20 and 7F never hold a character);
//   BIG5, cells 40 to 7E and A1 to FE (157 a row).
// Unicode Hangul counts code points one after the other.
enum class Charset : uint8_t { KsX1001, Gb2312, JisX0208, Big5, Unicode };

// One run of slots: the codes firstCode to lastCode of charset, in code order, from firstSlot on.
// A double-byte run covers whole cells of every row between them (the cells of each row are those
// of the charset); source names the font its glyphs are drawn from.
struct LayoutRun {
  uint32_t firstSlot;
  Charset charset;
  uint32_t firstCode;
  uint32_t lastCode;
  std::string_view source;
};

// The runs of an image, in slot order. Slots between and after the runs stay blank.
std::span<const LayoutRun> ImageLayout(FontImageId image);

// A line for whoever looks at an image's sheet and finds it starting with blank slots; "" for an
// image whose first slot holds a glyph.
std::string_view LayoutNote(FontImageId image);

// The number of slots a run fills (cells that hold no character included).
uint32_t RunSlots(const LayoutRun& run);
// The code in a slot of a run, or nothing when the slot is outside the run or is a cell that
// holds no character in the charset (a JIS 20 or 7F cell, a BIG5 trail outside both ranges).
std::optional<uint32_t> CodeInRunSlot(const LayoutRun& run, uint32_t slot);
// The slot of a code of charset in the image, or nothing when the image does not hold it.
std::optional<uint32_t> SlotOfCode(FontImageId image, Charset charset, uint32_t code);
