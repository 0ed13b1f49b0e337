#include "util/win32.h"

#include <array>

#include "fonts/text_encoding.h"

namespace {

// The Windows code page that holds charset's double-byte codes. Each is a superset: its extra
// codes (lead or trail bytes below A1 for the 94-cell sets) are not the charset's and are refused.
UINT CodePageOf(Charset charset) {
  switch (charset) {
    case Charset::KsX1001:
      return 949;
    case Charset::Gb2312:
      return 936;
    case Charset::JisX0208:
      return 932;  // Shift JIS, turned into EUC-JP below
    case Charset::Big5:
      return 950;
    case Charset::Unicode:
      break;
  }
  return 0;
}

// The UTF-16 form of c.
std::wstring Utf16Of(char32_t c) {
  if (c < 0x10000) return std::wstring(1, static_cast<wchar_t>(c));
  const char32_t v = c - 0x10000;
  return {static_cast<wchar_t>(0xD800 + (v >> 10)), static_cast<wchar_t>(0xDC00 + (v & 0x3FF))};
}

// A Shift JIS double-byte code as EUC-JP's: the JIS X 0208 row and cell with the high bits set.
std::string EucJpOfShiftJis(uint8_t lead, uint8_t trail) {
  unsigned row = (lead <= 0x9F ? lead - 0x81u : lead - 0xC1u) * 2 + 0x21;
  unsigned cell;
  if (trail >= 0x9F) {
    ++row;
    cell = trail - 0x7Eu;
  } else {
    cell = trail - (trail >= 0x80 ? 0x20u : 0x1Fu);
  }
  return {static_cast<char>(row | 0x80), static_cast<char>(cell | 0x80)};
}

}  // namespace

std::optional<std::string> EncodedInCharset(Charset charset, char32_t c) {
  const UINT codePage = CodePageOf(charset);
  if (codePage == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  const std::wstring wide = Utf16Of(c);
  std::array<char, 8> out{};
  BOOL usedDefault = FALSE;
  const int size = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(),
                                       static_cast<int>(wide.size()), out.data(),
                                       static_cast<int>(out.size()), nullptr, &usedDefault);
  if (size <= 0 || usedDefault) return std::nullopt;
  if (size != 2) return std::string(out.data(), static_cast<size_t>(size));
  const auto lead = static_cast<uint8_t>(out[0]);
  const auto trail = static_cast<uint8_t>(out[1]);
  if (charset == Charset::JisX0208) {
    // Leads past EF are the code page's own additions, not JIS X 0208 rows.
    if (lead > 0xEF) return std::nullopt;
    return EucJpOfShiftJis(lead, trail);
  }
  if (charset != Charset::Big5 && (lead < 0xA1 || trail < 0xA1)) return std::nullopt;
  return std::string(out.data(), 2);
}

std::optional<std::u32string> DecodedUtf8(std::string_view text) {
  if (text.empty()) return std::u32string();
  const int wideSize = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                           static_cast<int>(text.size()), nullptr, 0);
  if (wideSize <= 0) return std::nullopt;
  std::wstring wide(static_cast<size_t>(wideSize), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                      wide.data(), wideSize);
  std::u32string characters;
  for (size_t i = 0; i < wide.size(); ++i) {
    const char32_t unit = static_cast<uint16_t>(wide[i]);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < wide.size()) {
      const char32_t low = static_cast<uint16_t>(wide[++i]);
      characters.push_back(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
    } else {
      characters.push_back(unit);
    }
  }
  return characters;
}
