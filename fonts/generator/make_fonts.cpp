// vantorn-make-fonts: draws the eight extension font images from free fonts at build time.
//
//   vantorn-make-fonts OUTDIR SOURCE=FONTFILE...
//
// Each SOURCE is a font the slot layout (fonts/layout.cpp) names. Writes each image to OUTDIR at
// its catalogue size, and OUTDIR/font-images.txt, the account of what each image holds. Stops with
// a message naming the character when a glyph cannot be placed in its cell whole.
#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fonts/catalogue.h"
#include "fonts/generator/glyph_source.h"
#include "fonts/layout.h"

namespace {

struct ImageFile {
  FontImageId id;
  const char* file;
  size_t size;
};

// The images and their sizes, as the printers' font memories take them. The program embeds these
// files whole (fonts/images.S), so these sizes are the catalogue's.
constexpr ImageFile kImageFiles[] = {
    {FontImageId::Big5, "big5.bin", 1'081'344},
    {FontImageId::Gb2312, "gb2312.bin", 565'248},
    {FontImageId::Korean, "korean.bin", 606'208},
    {FontImageId::Kanji, "kanji.bin", 557'056},
    {FontImageId::KoreanU, "korean_u.bin", 1'449'984},
    {FontImageId::Korean2, "korean2.bin", 606'208},
    {FontImageId::Korean24Col, "korean_24col.bin", 606'208},
    {FontImageId::Korean3, "korean3.bin", 606'240},
};

constexpr int kCell = static_cast<int>(kGlyphRows);

// Glyphs whose design is wider than the printer's 24 dots: the headline design runs up to 27
// dots a character. There is no placing them whole, so each keeps its left edge and loses the
// columns past the 24th. Listed one by one so that no other glyph is ever cut unnoticed; the
// generator stops when one of them no longer needs it. KS X 1001 codes.
const std::set<std::pair<std::string_view, uint32_t>> kCutToWidth = {
    {"hline24", 0xA7BA}, {"hline24", 0xA7D3}, {"hline24", 0xA7DF}, {"hline24", 0xA7E1},
    {"hline24", 0xA7E6}, {"hline24", 0xA7E9}, {"hline24", 0xA9B2}, {"hline24", 0xA9C4},
    {"hline24", 0xA9D7}, {"hline24", 0xA9E8}, {"hline24", 0xA9EF}, {"hline24", 0xBBE9},
};

// The box-drawing row of KS X 1001. The baekmuk fonts draw its strokes across the whole of their
// 25-dot advance so that they join the next character; in the printer's 24-dot cells the
// neighbours touch already, so the strokes end at the cell's edge, every piece where the font puts
// it so that the pieces line up.
bool BoxDrawing(Charset charset, uint32_t code) {
  return charset == Charset::KsX1001 && (code >> 8) == 0xA6;
}

using Slot = std::array<uint8_t, kGlyphSlotBytes>;

enum class Placement { Kept, Moved, Cut };

struct Drawn {
  Slot slot{};
  Placement placement = Placement::Kept;
  bool blank = true;
};

// The shift that brings the dots from lo up to hi into the cell: none when they are inside, the
// least that does when they fit, and to the cell's start when they are wider than it.
int ShiftInto(int lo, int hi) {
  if (lo < 0 || hi - lo > kCell) return -lo;
  if (hi > kCell) return kCell - hi;
  return 0;
}

class Drawer {
 public:
  // A glyph of source in its cell: origin at column 0 on the source's baseline, so that the
  // font's baseline and side bearings hold.
  Drawn Draw(const GlyphSource& source, const Glyph& glyph, Charset charset, uint32_t code) {
    const InkBox box = InkInCell(glyph, source.Baseline());
    Drawn drawn;
    if (box.empty) return drawn;
    drawn.blank = false;
    const bool inside = box.left >= 0 && box.right <= kCell && box.top >= 0 && box.bottom <= kCell;
    const bool listed = charset == Charset::KsX1001 && kCutToWidth.contains({source.Name(), code});
    int dx = 0;
    int dy = 0;
    if (!inside && BoxDrawing(charset, code)) {
      drawn.placement = Placement::Cut;
    } else if (!inside && box.Width() <= kCell && box.Height() <= kCell) {
      // A glyph that sticks out of the cell but fits in it moves in, by the least it takes.
      dx = ShiftInto(box.left, box.right);
      dy = ShiftInto(box.top, box.bottom);
      drawn.placement = Placement::Moved;
    } else if (!inside && listed) {
      dx = ShiftInto(box.left, box.right);
      dy = ShiftInto(box.top, box.bottom);
      drawn.placement = Placement::Cut;
      cutToWidth_.insert({source.Name(), code});
    } else if (!inside) {
      Fail(source.Name() + ": " + CodeName(charset, code) + " is " + std::to_string(box.Width()) +
           " × " + std::to_string(box.Height()) + " dots and would be cut by the 24-dot cell");
    }
    if (listed && drawn.placement != Placement::Cut) {
      Fail(source.Name() + ": " + CodeName(charset, code) + " is listed to be cut but fits");
    }
    int inked = 0;
    int placed = 0;
    const int baseline = source.Baseline();
    for (int row = 0; row < glyph.rows; ++row) {
      for (int column = 0; column < glyph.width; ++column) {
        if (!glyph.Ink(column, row)) continue;
        ++inked;
        const int x = glyph.left + column + dx;
        const int y = baseline - glyph.top + row + dy;
        if (x < 0 || x >= kCell || y < 0 || y >= kCell) continue;
        ++placed;
        drawn.slot[static_cast<size_t>(y) * kGlyphRowBytes + static_cast<size_t>(x / 8)] |=
            static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
    if (placed != inked && drawn.placement != Placement::Cut) {
      Fail(source.Name() + ": " + CodeName(charset, code) + " lost dots");
    }
    return drawn;
  }

  // The listed glyphs that turned out not to need cutting, or that were never drawn.
  void CheckAllListedCut() const {
    for (const auto& entry : kCutToWidth) {
      if (!cutToWidth_.contains(entry)) {
        Fail(std::string(entry.first) + ": " + CodeName(Charset::KsX1001, entry.second) +
             " is listed to be cut but was not drawn over-wide");
      }
    }
  }

 private:
  std::set<std::pair<std::string_view, uint32_t>> cutToWidth_;
};

struct Account {
  std::set<std::string> sources;
  int codes = 0;    // slots of the runs that hold a character of the charset
  int lacking = 0;  // of those, the characters the source font has no glyph for
  int blank = 0;    // glyphs the font has but draws no dot of (spaces)
  int moved = 0;
  int cut = 0;
};

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot read back " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) Fail("cannot write " + path);
}

std::vector<uint8_t> BuildImage(const ImageFile& image, std::map<std::string, GlyphSource>& sources,
                                Drawer& drawer, Account& account) {
  std::vector<uint8_t> bytes(image.size);
  for (const LayoutRun& run : ImageLayout(image.id)) {
    if ((run.firstSlot + RunSlots(run)) * kGlyphSlotBytes > image.size) {
      Fail(std::string(image.file) + ": its layout runs past its size");
    }
    GlyphSource& source = sources.at(std::string(run.source));
    account.sources.insert(source.Name());
    for (uint32_t slot = run.firstSlot; slot < run.firstSlot + RunSlots(run); ++slot) {
      const auto code = CodeInRunSlot(run, slot);
      if (!code) continue;
      ++account.codes;
      const auto glyph = source.Render(run.charset, *code);
      if (!glyph) {
        ++account.lacking;
        continue;
      }
      const Drawn drawn = drawer.Draw(source, *glyph, run.charset, *code);
      account.blank += drawn.blank;
      account.moved += drawn.placement == Placement::Moved;
      account.cut += drawn.placement == Placement::Cut;
      std::copy(drawn.slot.begin(), drawn.slot.end(), bytes.begin() + slot * kGlyphSlotBytes);
    }
  }
  return bytes;
}

// Reads an image back as written and checks it the way the programs will use it: a sample of the
// codes of every run, looked up by code, holds a fresh drawing of its glyph, and every slot outside
// the runs, with the tail, is zero.
void SelfCheck(const ImageFile& image, const std::string& path,
               std::map<std::string, GlyphSource>& sources, Drawer& drawer) {
  const std::vector<uint8_t> bytes = ReadFile(path);
  if (bytes.size() != image.size) Fail(path + " is not " + std::to_string(image.size) + " bytes");
  std::vector<bool> inRun(bytes.size() / kGlyphSlotBytes);
  for (const LayoutRun& run : ImageLayout(image.id)) {
    GlyphSource& source = sources.at(std::string(run.source));
    const uint32_t slots = RunSlots(run);
    for (uint32_t i = 0; i < slots; ++i) {
      inRun[run.firstSlot + i] = true;
      const auto code = CodeInRunSlot(run, run.firstSlot + i);
      if (!code || (i % 97 != 0 && i != slots - 1)) continue;
      const auto slot = SlotOfCode(image.id, run.charset, *code);
      if (!slot) Fail(path + ": " + CodeName(run.charset, *code) + " is not found by its code");
      Slot expected{};
      if (const auto glyph = source.Render(run.charset, *code)) {
        expected = drawer.Draw(source, *glyph, run.charset, *code).slot;
      }
      if (!std::equal(expected.begin(), expected.end(), bytes.begin() + *slot * kGlyphSlotBytes)) {
        Fail(path + ": " + CodeName(run.charset, *code) + " does not hold its glyph");
      }
    }
  }
  for (size_t at = 0; at < bytes.size(); ++at) {
    const size_t slot = at / kGlyphSlotBytes;
    if ((slot >= inRun.size() || !inRun[slot]) && bytes[at] != 0) {
      Fail(path + ": byte " + std::to_string(at) + " outside the glyphs is not zero");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) Fail("usage: vantorn-make-fonts OUTDIR SOURCE=FONTFILE...");
  const std::string outDir = argv[1];
  std::map<std::string, GlyphSource> sources;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const size_t equals = arg.find('=');
    if (equals == std::string::npos) Fail("not SOURCE=FONTFILE: " + arg);
    const std::string name = arg.substr(0, equals);
    sources.try_emplace(name, name, arg.substr(equals + 1));
  }

  // Every source the layout names is given; the outline font's baseline is fitted to all the
  // codes it will draw.
  std::map<std::string, std::vector<std::pair<Charset, uint32_t>>> codesOf;
  for (const ImageFile& image : kImageFiles) {
    for (const LayoutRun& run : ImageLayout(image.id)) {
      const std::string name(run.source);
      if (!sources.contains(name)) Fail("no font file given for " + name);
      if (!sources.at(name).Outline()) continue;
      for (uint32_t slot = run.firstSlot; slot < run.firstSlot + RunSlots(run); ++slot) {
        if (const auto code = CodeInRunSlot(run, slot))
          codesOf[name].push_back({run.charset, *code});
      }
    }
  }
  for (const auto& [name, codes] : codesOf) sources.at(name).FitBaseline(codes);

  Drawer drawer;
  std::ostringstream report;
  report << "image            bytes      codes  lacking  blank  moved  cut  sources\n";
  for (const ImageFile& image : kImageFiles) {
    Account account;
    const std::vector<uint8_t> bytes = BuildImage(image, sources, drawer, account);
    const std::string path = outDir + "/" + image.file;
    WriteFile(path, bytes);
    SelfCheck(image, path, sources, drawer);
    char line[160];
    (void)std::snprintf(line, sizeof line, "%-16s %9zu  %5d  %7d  %5d  %5d  %3d ", image.file,
                        image.size, account.codes, account.lacking, account.blank, account.moved,
                        account.cut);
    report << line;
    for (const std::string& source : account.sources) report << " " << source;
    report << "\n";
  }
  drawer.CheckAllListedCut();
  for (const auto& [name, source] : sources) {
    report << name << ": baseline on row " << source.Baseline()
           << (source.Outline() ? ", fitted to its glyphs at 24 dots\n" : ", its ascent\n");
  }
  std::ofstream(outDir + "/font-images.txt") << report.str();
  return 0;
}
