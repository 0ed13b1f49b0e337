// std::filesystem::path between our UTF-8 strings and the system's names. A path made of a plain
// string, and its string(), take the text in the ANSI code page on Windows (a folder named in
// Hangul comes back as other characters), and so does a plain string appended with "/"; made of
// UTF-8 text, it is the same name everywhere.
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
