// Every test program keeps its runs' port locks and print queue journals in a folder of its own,
// never in the user's or the machine's state folder: test programs running side by side would see
// each other's ports as taken, and a test's journal must not reach a real spooler's queues. The
// programs a test starts inherit the folder. Compiled into each test program (not its library),
// so that it is there before any test runs.
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

class PrivateStateDir {
 public:
  PrivateStateDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vantorn-state-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) abort();
    path_ = pattern;
    setenv("VANTORN_STATE_DIR", path_.c_str(), 1);
  }
  ~PrivateStateDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  PrivateStateDir(const PrivateStateDir&) = delete;
  PrivateStateDir& operator=(const PrivateStateDir&) = delete;

 private:
  std::string path_;
};

const PrivateStateDir g_stateDir;

}  // namespace
