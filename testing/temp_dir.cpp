/*
 * Creates uniquely named temporary folders and, through TempDir, deletes them again.
 * MakeUniqueFolder leaves removal to its caller.
 */
#include "testing/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>

namespace testing_support {

std::string MakeUniqueFolder(const std::string& prefix) {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
#ifdef _WIN32
  // Windows has no mkdtemp: a new folder of a random name, tried until one is free.
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate = base / (prefix + std::to_string(random()));
    std::error_code error;
    // False for a name already taken as well as for an error; either way the next random name is
    // tried.
    if (std::filesystem::create_directory(candidate, error)) return candidate.string();
  }
  throw std::runtime_error("no new temporary folder");
#else
  std::string pattern = (base / (prefix + "XXXXXX")).string();
  // mkdtemp creates the folder and overwrites the X's in pattern with its ending.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
#endif
}

TempDir::TempDir() : path_(MakeUniqueFolder("vantorn-test-")) {}

TempDir::~TempDir() {
  // With an error_code, a failed removal does not throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace testing_support
