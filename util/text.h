// Small pieces of text handling that several readers and writers share.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The blanks Trim takes off: spaces, tabs and carriage returns.
inline constexpr std::string_view kBlanks = " \t\r";

// text without the characters of blanks at its end.
inline std::string_view TrimEnd(std::string_view text, std::string_view blanks = kBlanks) {
  const size_t last = text.find_last_not_of(blanks);
  return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

// text without the spaces, tabs and carriage returns at either end.
inline std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return TrimEnd(text.substr(first));
}

// ASCII letters compared without their case; every other byte as it is. The locale plays no part,
// so a name compares the same on every machine.
constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

// The value of a hexadecimal digit in either case, or -1.
inline int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Which letters the hexadecimal writers use: each format keeps the case its readers know.
enum class HexCase { Lower, Upper };

// The hexadecimal digit of value's lowest four bits.
constexpr char HexChar(unsigned value, HexCase letters = HexCase::Lower) {
  return (letters == HexCase::Upper ? "0123456789ABCDEF" : "0123456789abcdef")[value & 0xF];
}

// byte appended to out as two hexadecimal digits.
inline void AppendHexByte(std::string& out, uint8_t byte, HexCase letters = HexCase::Lower) {
  out += HexChar(byte >> 4, letters);
  out += HexChar(byte, letters);
}

// bytes as hexadecimal, two lower case digits a byte and nothing between them.
inline std::string HexText(std::span<const uint8_t> bytes) {
  std::string text;
  text.reserve(2 * bytes.size());
  for (const uint8_t byte : bytes) AppendHexByte(text, byte);
  return text;
}

// code (at most U+10FFFF) appended to out as UTF-8.
inline void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += {static_cast<char>(0xC0 | code >> 6), static_cast<char>(0x80 | (code & 0x3F))};
  } else if (code < 0x10000) {
    out += {static_cast<char>(0xE0 | code >> 12), static_cast<char>(0x80 | (code >> 6 & 0x3F)),
            static_cast<char>(0x80 | (code & 0x3F))};
  } else {
    out += {static_cast<char>(0xF0 | code >> 18), static_cast<char>(0x80 | (code >> 12 & 0x3F)),
            static_cast<char>(0x80 | (code >> 6 & 0x3F)), static_cast<char>(0x80 | (code & 0x3F))};
  }
}
