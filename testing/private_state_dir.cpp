// Every test program keeps its runs' port locks and print queue journals in a folder of its own,
// never in the user's or the machine's state folder: test programs running side by side would see
// each other's ports as taken, and a test's journal must not reach a real spooler's queues. The
// programs a test starts inherit the folder. Compiled into each test program (not its library),
// so that it is there before any test runs.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "testing/temp_dir.h"

namespace {

class PrivateStateDir {
 public:
  PrivateStateDir() : path_(testing_support::MakeUniqueFolder("vantorn-state-")) {
#ifdef _WIN32
    _putenv_s("VANTORN_STATE_DIR", path_.c_str());
#else
    setenv("VANTORN_STATE_DIR", path_.c_str(), 1);
#endif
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
