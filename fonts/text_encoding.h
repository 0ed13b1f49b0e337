// The operating system's character conversions that the glyph lookup rests on: glibc's iconv on
// Linux, the code pages on Windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "fonts/layout.h"

// c in the double-byte encoding of charset (EUC-KR, GB2312, EUC-JP, Big5), lead byte first; nullopt
// when c has no exact counterpart there. A character outside the charset's double-byte sets may
// come out as one or three bytes.
std::optional<std::string> EncodedInCharset(Charset charset, char32_t c);

// The characters of UTF-8 text; nullopt when the text is not UTF-8.
std::optional<std::u32string> DecodedUtf8(std::string_view text);
