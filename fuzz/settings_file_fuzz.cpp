// Feeds arbitrary configuration file contents through the settings reader, under the name the
// font scramble key is read by: a value found is one trimmed line's text after '=', from a line
// that exists, and a later line naming the setting always wins.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/settings.h"

namespace {

constexpr std::string_view kName = "font_scramble_key";

// A file of the user's own in a new private folder, rewritten for each input: the reader walks
// its path as it walks a real settings file's (a /proc/self/fd name, a link to no real path, is
// refused to root).
class MemoryFile {
 public:
  MemoryFile() {
    std::string folder = "/tmp/vantorn-fuzz-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) std::abort();
    path_ = folder + "/vantorn.conf";
    fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0) std::abort();
  }
  ~MemoryFile() {
    close(fd_);
    unlink(path_.c_str());
    rmdir(path_.substr(0, path_.rfind('/')).c_str());
  }
  void Set(std::string_view text) {
    if (ftruncate(fd_, 0) != 0) std::abort();
    if (pwrite(fd_, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) std::abort();
  }
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

std::optional<SettingValue> Read(MemoryFile& file, std::string_view text) {
  file.Set(text);
  // The environment is never asked: the variable's name is one nobody sets.
  auto found = ReadSetting("VANTORN_FUZZ_UNSET_SETTING", kName, {file.path()});
  if (!found) std::abort();  // a readable regular file never fails
  return found.value();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A longer file is refused whole, which Read would take for a finding.
  if (size > kSettingsFileLimit) return 0;
  static MemoryFile file;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<SettingValue> found = Read(file, text);
  if (found) {
    const std::string& value = found->value;
    if (value.find_first_of("\n#") != std::string::npos) std::abort();
    if (!value.empty() && (std::string_view(" \t\r").find(value.front()) != std::string::npos ||
                           std::string_view(" \t\r").find(value.back()) != std::string::npos)) {
      std::abort();
    }
    const std::string prefix = file.path() + " line ";
    if (!found->where.starts_with(prefix)) std::abort();
    const std::string number = found->where.substr(prefix.size());
    const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos ||
        std::stoull(number) == 0 || std::stoull(number) > lines) {
      std::abort();
    }
  }
  // A line after everything else overrides whatever came before it.
  const std::optional<SettingValue> later =
      Read(file, text + "\n" + std::string(kName) + " = 00112233445566 # the last one\n");
  if (!later || later->value != "00112233445566") std::abort();
  return 0;
}
