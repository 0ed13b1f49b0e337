// The Korean texts of the window in the tests' English Wine prefix: Windows links a Korean face
// into its dialog fonts in every language, and scripts/wine-prefix.sh gives the prefix such a
// link. Without it each Hangul syllable comes out as the box a font draws for what it lacks.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ui/resources.h"
#include "util/wide_text_win32.h"
#include "util/win32.h"

namespace {

constexpr int kSide = 64;  // pixels each way, room for a syllable of the largest dialog font
using Drawing = std::array<uint8_t, size_t{kSide} * kSide>;

// A code point no font has a glyph for: it is drawn as the missing-glyph box.
constexpr wchar_t kUnassigned = 0x0378;

// The pixels text makes drawn black on white in font, a byte each (the blue of the pixel); all
// white when nothing could be drawn.
Drawing Drawn(HDC dc, HFONT font, std::wstring text) {
  Drawing pixels;
  pixels.fill(0xFF);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = kSide;
  info.bmiHeader.biHeight = -kSide;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) return pixels;
  const HGDIOBJ previousBitmap = SelectObject(dc, bitmap);
  const HGDIOBJ previousFont = SelectObject(dc, font);
  RECT rect{0, 0, kSide, kSide};
  FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, text.c_str(), -1, &rect, DT_SINGLELINE | DT_NOPREFIX);
  GdiFlush();
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<const uint8_t*>(bits)[4 * i];
  SelectObject(dc, previousFont);
  SelectObject(dc, previousBitmap);
  DeleteObject(bitmap);
  return pixels;
}

bool HasInk(const Drawing& pixels) {
  for (uint8_t pixel : pixels) {
    if (pixel < 128) return true;
  }
  return false;
}

// Every Hangul syllable of the dialogs' captions and the About item, once each.
std::set<wchar_t> KoreanSyllables() {
  std::set<wchar_t> syllables;
  auto add = [&](std::string_view text) {
    for (wchar_t c : WideText(text)) {
      if (c >= 0xAC00 && c <= 0xD7A3) syllables.insert(c);
    }
  };
  for (const DlgTemplate* dialog :
       {&MainDialogTemplate(), &ProgressDialogTemplate(), &AboutDialogTemplate()}) {
    add(dialog->caption);
    for (const DlgItemTemplate& item : dialog->items) add(item.caption);
  }
  add(kAboutMenuText);
  return syllables;
}

TEST(KoreanGlyphs, EachDialogFontAndTheMessageFontDrawKoreanWithGlyphsOfTheirOwn) {
  const HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  // As the dialog manager makes a template's font, and the font of the system's message boxes.
  std::vector<LOGFONTW> fonts;
  for (const DlgTemplate* dialog :
       {&MainDialogTemplate(), &ProgressDialogTemplate(), &AboutDialogTemplate()}) {
    LOGFONTW font{};
    font.lfHeight = -MulDiv(dialog->font.points, GetDeviceCaps(dc, LOGPIXELSY), 72);
    font.lfWeight = dialog->font.weight;
    font.lfCharSet = DEFAULT_CHARSET;
    const std::wstring face = WideText(dialog->font.face);
    face.copy(font.lfFaceName, LF_FACESIZE - 1);
    fonts.push_back(font);
  }
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  fonts.push_back(metrics.lfMessageFont);

  const std::set<wchar_t> syllables = KoreanSyllables();
  ASSERT_GE(syllables.size(), 10u);
  for (const LOGFONTW& logFont : fonts) {
    const std::string name = Utf8Text(logFont.lfFaceName) + " " + std::to_string(logFont.lfHeight) +
                             " " + std::to_string(logFont.lfWeight);
    const HFONT font = CreateFontIndirectW(&logFont);
    ASSERT_NE(font, nullptr) << name;
    const Drawing box = Drawn(dc, font, std::wstring(1, kUnassigned));
    std::string boxed;
    std::set<Drawing> glyphs;
    for (wchar_t syllable : syllables) {
      const Drawing glyph = Drawn(dc, font, std::wstring(1, syllable));
      if (glyph == box || !HasInk(glyph)) boxed += Utf8Text(std::wstring(1, syllable));
      glyphs.insert(glyph);
    }
    EXPECT_EQ(boxed, "") << name << " draws these as the missing-glyph box, or not at all";
    // Boxes of another shape than the missing glyph's would still all be alike.
    EXPECT_EQ(glyphs.size(), syllables.size()) << name << " draws different syllables alike";
    DeleteObject(font);
  }
  DeleteDC(dc);
}

}  // namespace
