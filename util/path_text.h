// std::filesystem::path between our UTF-8 strings and the system's names. On Windows a path made
// of a plain string, a plain string appended to one with "/", and its string() take the text in
// the C library's narrow encoding, not as UTF-8: a folder named in Hangul comes back as other
// characters. Made of UTF-8 text, a path is the same name everywhere.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

inline std::filesystem::path PathOfUtf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string Utf8OfPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}
