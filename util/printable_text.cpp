/*
 * Turns any bytes into printable ASCII: backslashes and quotes get a backslash, and bytes outside
 * 0x20 to 0x7E become \x and two hex digits.
 */
#include "util/printable_text.h"

#include "util/text.h"

std::string PrintableText(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\\' || c == '"') {
      text += '\\';
      text += c;
    } else if (u >= 0x20 && u < 0x7F) {
      text += c;
    } else {
      text += "\\x";
      AppendHexByte(text, u);
    }
  }
  return text;
}
