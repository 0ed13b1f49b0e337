// The simulator's output files, which a network peer fills, under the command's private-file
// rule. Address: 127.0.0.42 (testing/loopback.h); every case is refused before it listens.
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "sim/printer_sim.h"
#include "testing/file_text.h"
#include "testing/temp_dir.h"

namespace sim {
namespace {

// With M another user's folder and rec their link to a file of root's, a root-run simulator must
// not let whoever connects write into that file; nor may it write over a file that is there, nor
// through their link to a folder of root's, anywhere on the path.
TEST(SimulatorFiles, FollowTheCommandsPrivateFileRule) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to stand for two users";
  testing_support::TempDir dir;
  const std::string crontab = dir / "crontab";
  std::ofstream(crontab) << "# root's\n";
  const std::string m = dir / "M";
  ASSERT_EQ(mkdir(m.c_str(), 0755), 0);
  ASSERT_EQ(symlink(crontab.c_str(), (m + "/rec").c_str()), 0);
  ASSERT_EQ(symlink(dir.path().c_str(), (m + "/dir").c_str()), 0);
  for (const char* name : {"", "/rec", "/dir"})
    ASSERT_EQ(lchown((m + name).c_str(), 65534, 65534), 0);

  struct Case {
    std::string Options::*field;
    std::string path;
    std::string refusal;
  };
  const Case cases[] = {
      {&Options::recordPath, m + "/rec",
       m + "/rec already exists; name a new file (nothing is written over one)"},
      {&Options::eventsPath, m + "/rec", "already exists"},
      {&Options::eventsPath, crontab, "already exists"},
      {&Options::recordPath, m + "/dir/new.bin",
       "cannot create " + m + "/dir/new.bin: dir is a symbolic link that belongs to nobody"},
      {&Options::payloadDir, m + "/dir/payloads",
       "cannot make " + m + "/dir/payloads: dir is a symbolic link that belongs to nobody"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Options options;
    options.tcpAddress = "127.0.0.42";
    options.*c.field = c.path;
    PrinterSim printer(options);
    std::string error;
    ASSERT_FALSE(printer.Start(&error));
    EXPECT_THAT(error, ::testing::HasSubstr(c.refusal));
  }
  EXPECT_EQ(testing_support::FileText(crontab), "# root's\n");
  struct stat info {};
  EXPECT_NE(lstat((dir / "new.bin").c_str(), &info), 0);
  EXPECT_NE(lstat((dir / "payloads").c_str(), &info), 0);
}

}  // namespace
}  // namespace sim
