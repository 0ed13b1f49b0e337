#include "fonts/layout.h"

#include <array>

namespace {

// How a printer maker lays out its images beyond what the printers fix: after the first run the
// character set's symbols, then (for the Korean images) the Hanja, in code order. Every image
// keeps room to spare before its catalogue size.
//
// image              slots           codes               glyphs drawn from
// FONT_BIG5          0 - 13,501      A440 - F9FE         taipei24
//                    13,502 - 13,972 A140 - A3FE         taipei24
// FONT_GB2312        0 - 6,767       B0A1 - F7FE         gb24st
//                    6,768 - 7,613   A1A1 - A9FE         gb24st
// FONT_KOREAN...     0 - 2,349       B0A1 - C8FE         gulim24, batang24, dotum24, hline24
//                    2,350 - 3,477   A1A1 - ACFE         the same
//                    3,478 - 8,365   CAA1 - FDFE         the same, but gulim24 for hline24, which
//                                                        has no Hanja (its Hanja glyphs are blank)
// FONT_KANJI         0 - 6,911       2D20 - 747F         jiskan24
//                    6,912 - 7,679   2120 - 287F         jiskan24
// FONT_KOREAN_U      0 - 11,171      U+AC00 - U+D7A3     NanumGothic, 24 px, no anti-aliasing
//                    11,172 - 11,263 blank
//                    11,264 - 12,391 KS X 1001 A1A1-ACFE gulim24
//                    12,392 - 17,279 KS X 1001 CAA1-FDFE gulim24
constexpr uint32_t kKoreanSymbols = 2350;
constexpr uint32_t kKoreanHanja = kKoreanSymbols + 12 * 94;
constexpr uint32_t kUnicodeSymbols = 11264;
constexpr uint32_t kUnicodeHanja = kUnicodeSymbols + 12 * 94;

constexpr std::array kBig5{
    LayoutRun{0, Charset::Big5, 0xA440, 0xF9FE, "taipei24"},
    LayoutRun{86 * 157, Charset::Big5, 0xA140, 0xA3FE, "taipei24"},
};
constexpr std::array kGb2312{
    LayoutRun{0, Charset::Gb2312, 0xB0A1, 0xF7FE, "gb24st"},
    LayoutRun{72 * 94, Charset::Gb2312, 0xA1A1, 0xA9FE, "gb24st"},
};
constexpr std::array kKanji{
    LayoutRun{0, Charset::JisX0208, 0x2D20, 0x747F, "jiskan24"},
    LayoutRun{72 * 96, Charset::JisX0208, 0x2120, 0x287F, "jiskan24"},
};
constexpr std::array<LayoutRun, 3> KoreanRuns(std::string_view source, std::string_view hanja) {
  return {LayoutRun{0, Charset::KsX1001, 0xB0A1, 0xC8FE, source},
          LayoutRun{kKoreanSymbols, Charset::KsX1001, 0xA1A1, 0xACFE, source},
          LayoutRun{kKoreanHanja, Charset::KsX1001, 0xCAA1, 0xFDFE, hanja}};
}
constexpr auto kKorean = KoreanRuns("gulim24", "gulim24");
constexpr auto kKorean2 = KoreanRuns("batang24", "batang24");
constexpr auto kKorean24Col = KoreanRuns("dotum24", "dotum24");
constexpr auto kKorean3 = KoreanRuns("hline24", "gulim24");
constexpr std::array kKoreanU{
    LayoutRun{0, Charset::Unicode, 0xAC00, 0xD7A3, "NanumGothic"},
    LayoutRun{kUnicodeSymbols, Charset::KsX1001, 0xA1A1, 0xACFE, "gulim24"},
    LayoutRun{kUnicodeHanja, Charset::KsX1001, 0xCAA1, 0xFDFE, "gulim24"},
};

// The cells of a row of a double-byte charset, as the index of a trail byte among them.
struct Cells {
  uint32_t count;
  std::optional<uint32_t> (*index)(uint32_t trail);
  uint32_t (*trail)(uint32_t index);
};

std::optional<uint32_t> EucIndex(uint32_t t) {
  if (t < 0xA1 || t > 0xFE) return std::nullopt;
  return t - 0xA1;
}
uint32_t EucTrail(uint32_t i) {
  return 0xA1 + i;
}
std::optional<uint32_t> JisIndex(uint32_t t) {
  if (t < 0x20 || t > 0x7F) return std::nullopt;
  return t - 0x20;
}
uint32_t JisTrail(uint32_t i) {
  return 0x20 + i;
}
std::optional<uint32_t> Big5Index(uint32_t t) {
  if (t >= 0x40 && t <= 0x7E) return t - 0x40;
  if (t >= 0xA1 && t <= 0xFE) return 0x3F + (t - 0xA1);
  return std::nullopt;
}
uint32_t Big5Trail(uint32_t i) {
  return i < 0x3F ? 0x40 + i : 0xA1 + (i - 0x3F);
}

Cells CellsOf(Charset charset) {
  switch (charset) {
    case Charset::JisX0208:
      return {96, JisIndex, JisTrail};
    case Charset::Big5:
      return {157, Big5Index, Big5Trail};
    default:
      return {94, EucIndex, EucTrail};
  }
}

// The position of code within its run, or nothing when the run does not cover it.
std::optional<uint32_t> OffsetInRun(const LayoutRun& run, uint32_t code) {
  if (code < run.firstCode || code > run.lastCode) return std::nullopt;
  if (run.charset == Charset::Unicode) return code - run.firstCode;
  const Cells cells = CellsOf(run.charset);
  const auto cell = cells.index(code & 0xFF);
  if (!cell) return std::nullopt;
  return ((code >> 8) - (run.firstCode >> 8)) * cells.count + *cell;
}

}  // namespace

std::span<const LayoutRun> ImageLayout(FontImageId image) {
  switch (image) {
    case FontImageId::Big5:
      return kBig5;
    case FontImageId::Gb2312:
      return kGb2312;
    case FontImageId::Kanji:
      return kKanji;
    case FontImageId::KoreanU:
      return kKoreanU;
    case FontImageId::Korean2:
      return kKorean2;
    case FontImageId::Korean24Col:
      return kKorean24Col;
    case FontImageId::Korean3:
      return kKorean3;
    case FontImageId::Korean:
      break;
  }
  return kKorean;
}

std::string_view LayoutNote(FontImageId image) {
  // The printers start the KANJI run at row 2D, and JIS X 0208 leaves rows 2D to 2F empty.
  if (image != FontImageId::Kanji) return {};
  // Each row's cell 20 holds no character either, so the first kanji, 3021, is slot 289.
  return "FONT_KANJI: slots 0 - 287 are blank: JIS X 0208 has no characters in rows 2D - 2F (3021 "
         "is slot 289)";
}

uint32_t RunSlots(const LayoutRun& run) {
  if (run.charset == Charset::Unicode) return run.lastCode - run.firstCode + 1;
  return ((run.lastCode >> 8) - (run.firstCode >> 8) + 1) * CellsOf(run.charset).count;
}

std::optional<uint32_t> CodeInRunSlot(const LayoutRun& run, uint32_t slot) {
  if (slot < run.firstSlot || slot - run.firstSlot >= RunSlots(run)) return std::nullopt;
  const uint32_t offset = slot - run.firstSlot;
  if (run.charset == Charset::Unicode) return run.firstCode + offset;
  const Cells cells = CellsOf(run.charset);
  const uint32_t trail = cells.trail(offset % cells.count);
  // The 20 and 7F cells of a JIS row hold no character.
  if (run.charset == Charset::JisX0208 && (trail == 0x20 || trail == 0x7F)) return std::nullopt;
  return ((run.firstCode >> 8) + offset / cells.count) << 8 | trail;
}

std::optional<uint32_t> SlotOfCode(FontImageId image, Charset charset, uint32_t code) {
  for (const LayoutRun& run : ImageLayout(image)) {
    if (run.charset != charset) continue;
    if (const auto offset = OffsetInRun(run, code)) {
      if (!CodeInRunSlot(run, run.firstSlot + *offset)) return std::nullopt;
      return run.firstSlot + *offset;
    }
  }
  return std::nullopt;
}
