// A private folder for one test, removed with everything in it when the test ends.
#pragma once

#include <string>

namespace testing_support {

// A new folder under the system's temporary folder, its name prefix and a unique ending; throws
// when none can be made.
std::string MakeUniqueFolder(const std::string& prefix);

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace testing_support
