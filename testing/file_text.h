// A file's bytes as one string, for a test to compare; empty when it cannot be read.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace testing_support {

inline std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace testing_support
