// `vantorn` runs as processes around a print queue journal: a firmware run on COM3 (the simulated
// printer on a pseudo-terminal) killed while its queues are away, second runs refused while it
// lives, and the next start giving the queues back, against a CUPS daemon of the test's own; and
// what another user of the machine plants in the state folder turning nothing.
#include <cups/cups.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "sim/printer_sim.h"
#include "spooler/queue_journal.h"
#include "testing/child_process.h"
#include "testing/made_image.h"
#include "testing/private_cupsd.h"
#include "testing/programs.h"
#include "testing/scoped_env.h"
#include "testing/started_printer.h"
#include "testing/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;
using testing_support::ChildProcess;
using testing_support::kVantornBin;
using testing_support::PrivateCupsd;

std::vector<std::string> Journals(const std::string& dir) {
  std::vector<std::string> paths;
  if (!std::filesystem::exists(dir)) return paths;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() == ".journal") paths.push_back(entry.path().string());
  }
  return paths;
}

TEST(QueueRecovery, TheNextStartGivesBackTheQueuesOfAKilledRun) {
  PrivateCupsd cupsd;
  ASSERT_TRUE(cupsd.started()) << cupsd.Log();
  testing_support::TempDir dir;
  const std::string state = dir / "state";
  testing_support::ScopedEnv stateDir("VANTORN_STATE_DIR", state.c_str());

  // The printer answers who it is and then never names its model, so the run waits for it with
  // its queues away.
  sim::Options options;
  options.profile.firstReply = {0x20};
  const std::unique_ptr<sim::PrinterSim> printer = testing_support::StartedPrinter(options);
  const std::string device = "serial:" + printer->PtyPath();
  const std::map<std::string, std::string> queues{
      {"receipts", device + "?baud=115200"}, {"kitchen", device}, {"office", "serial:/dev/ttyS7"}};
  for (const auto& [name, uri] : queues) ASSERT_TRUE(cupsd.AddQueue(name, uri)) << cupsd.Log();
  ChildProcess disable({"/usr/sbin/cupsdisable", "kitchen"});
  ASSERT_EQ(disable.Finish(20s), 0) << disable.err();
  const auto stateOf = [&cupsd](const std::string& name) { return cupsd.Queue(name)->state; };

  const std::string image = dir / "image.bin";
  ASSERT_TRUE(testing_support::MadeImage(image));
  const std::vector<std::string> com3{"VANTORN_COM3=" + printer->PtyPath()};
  const std::vector<std::string> firmware{kVantornBin, "--port",   "COM3",
                                          "--yes",     "firmware", image};

  ChildProcess run(firmware, com3);
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while ((Journals(state).empty() || cupsd.Queue("receipts")->deviceUri != "file:/dev/null") &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_EQ(Journals(state).size(), 1u);
  const std::string journal = Journals(state).front();
  const Result<QueueJournal, TakeOverError> taken = QueueJournal::TakeOver(journal);
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.failure().code, TakeOverError{LockError::kLockHeld})
      << "locked while its run lives";
  const std::string pid = std::to_string(run.pid());
  const std::string holder = "in use by vantorn process " + pid;

  // While it lives, no other run opens its port or moves the queues printing to it.
  ChildProcess identify({kVantornBin, "--port", "COM3", "identify"}, com3);
  EXPECT_EQ(identify.Finish(30s), 1);
  EXPECT_THAT(identify.err(), HasSubstr("[1]Communication port is unable to connect."));
  EXPECT_THAT(identify.err(), HasSubstr(holder));
  ChildProcess second(firmware, com3);
  EXPECT_EQ(second.Finish(30s), 1);
  EXPECT_THAT(second.err(), HasSubstr("vantorn: print queues: COM3 is " + holder +
                                      ", so no queue printing to it was moved"));
  EXPECT_THAT(second.err(), HasSubstr(holder + " (it keeps the port until it ends)"));
  EXPECT_EQ(Journals(state), std::vector<std::string>{journal});

  ASSERT_TRUE(printer->WaitForBytes(1, 30s)) << "the identify command";
  run.Signal(SIGKILL);
  EXPECT_EQ(run.Finish(30s), -1);
  for (const char* name : {"receipts", "kitchen"}) {
    EXPECT_EQ(cupsd.Queue(name)->deviceUri, "file:/dev/null") << name;
    EXPECT_EQ(stateOf(name), IPP_PSTATE_STOPPED) << name;
  }

  ChildProcess next({kVantornBin, "ports"}, com3);
  EXPECT_EQ(next.Finish(30s), 0) << next.err();
  EXPECT_THAT(next.err(), HasSubstr("vantorn: print queues: vantorn process " + pid +
                                    " ended with the queues of COM3 away; given back: kitchen, "
                                    "receipts\n"));
  for (const auto& [name, uri] : queues) EXPECT_EQ(cupsd.Queue(name)->deviceUri, uri) << name;
  EXPECT_EQ(stateOf("receipts"), IPP_PSTATE_IDLE);
  EXPECT_EQ(stateOf("kitchen"), IPP_PSTATE_STOPPED) << "it was stopped before";
  EXPECT_EQ(stateOf("office"), IPP_PSTATE_IDLE);
  EXPECT_TRUE(Journals(state).empty());

  ChildProcess after({kVantornBin, "ports"}, com3);
  EXPECT_EQ(after.Finish(30s), 0) << after.err();
  EXPECT_THAT(after.err(), Not(HasSubstr("print queues")));
}

// A port named by its device path takes what a COM port takes, as the device the path leads to:
// its lock (a run naming the device by another path is refused meanwhile), its print queues moved
// under a journal named for the device, and given back by the next start after a kill.
TEST(QueueRecovery, APortNamedByItsDevicePathHoldsTheQueuesAndLockOfItsDevice) {
  PrivateCupsd cupsd;
  ASSERT_TRUE(cupsd.started()) << cupsd.Log();
  testing_support::TempDir dir;
  const std::string state = dir / "state";
  testing_support::ScopedEnv stateDir("VANTORN_STATE_DIR", state.c_str());
  sim::Options options;
  options.profile.firstReply = {0x20};
  const std::unique_ptr<sim::PrinterSim> printer = testing_support::StartedPrinter(options);
  const std::string pty = printer->PtyPath();
  const std::string uri = "serial:" + pty + "?baud=115200";
  ASSERT_TRUE(cupsd.AddQueue("receipts", uri)) << cupsd.Log();
  const std::string adapter = dir / "usb-Vantorn_Adapter-if00-port0";
  ASSERT_EQ(symlink(pty.c_str(), adapter.c_str()), 0);
  const std::string image = dir / "image.bin";
  ASSERT_TRUE(testing_support::MadeImage(image));

  ChildProcess run({kVantornBin, "--port", adapter, "--yes", "firmware", image});
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while ((Journals(state).empty() || cupsd.Queue("receipts")->deviceUri != "file:/dev/null") &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_EQ(Journals(state).size(), 1u);
  std::string journalName = std::filesystem::path(Journals(state).front()).filename().string();
  std::string deviceName = pty.substr(1);
  std::replace(deviceName.begin(), deviceName.end(), '/', '-');
  EXPECT_THAT(journalName, ::testing::StartsWith("queues-" + deviceName + "-"));
  EXPECT_EQ(cupsd.Queue("receipts")->deviceUri, "file:/dev/null");

  ChildProcess identify({kVantornBin, "--port", pty, "identify"});
  EXPECT_EQ(identify.Finish(30s), 1);
  EXPECT_THAT(identify.err(), HasSubstr("in use by vantorn process " + std::to_string(run.pid())));

  ASSERT_TRUE(printer->WaitForBytes(1, 30s)) << "the identify command";
  run.Signal(SIGKILL);
  EXPECT_EQ(run.Finish(30s), -1);
  ChildProcess next({kVantornBin, "ports"});
  EXPECT_EQ(next.Finish(30s), 0) << next.err();
  EXPECT_THAT(next.err(), HasSubstr(" ended with the queues of " + pty +
                                    " away; given back: "
                                    "receipts\n"));
  EXPECT_EQ(cupsd.Queue("receipts")->deviceUri, uri);
  EXPECT_TRUE(Journals(state).empty());
}

// A journal forged by another user to point a queue at an address of theirs and to start a queue
// its owner stopped: a start of root's does neither, whether the folder is open to anyone or the
// journal sits in a private folder, and says why.
TEST(QueueRecovery, AForgedJournalTurnsNoQueue) {
  PrivateCupsd cupsd;
  ASSERT_TRUE(cupsd.started()) << cupsd.Log();
  ASSERT_TRUE(cupsd.AddQueue("parked", "file:/dev/null")) << cupsd.Log();
  ASSERT_TRUE(cupsd.AddQueue("kitchen", "serial:/dev/ttyS2")) << cupsd.Log();
  ChildProcess disable({"/usr/sbin/cupsdisable", "kitchen"});
  ASSERT_EQ(disable.Finish(20s), 0) << disable.err();
  testing_support::TempDir dir;
  const std::string state = dir / "state";
  ASSERT_EQ(mkdir(state.c_str(), 0700), 0);
  ASSERT_EQ(chmod(state.c_str(), 0777), 0);
  const std::string journal = state + "/queues-COM3-4242-1.journal";
  std::ofstream(journal) << EncodeJournal({{"vantorn", 4242, 17},
                                           "COM3:",
                                           {{"parked", "socket://127.0.0.27:9100", false, false},
                                            {"kitchen", "serial:/dev/ttyS2", false, false}}});
  const std::vector<std::string> env{"VANTORN_STATE_DIR=" + state, "VANTORN_COM3="};
  const auto unchanged = [&cupsd] {
    EXPECT_EQ(cupsd.Queue("parked")->deviceUri, "file:/dev/null");
    EXPECT_EQ(cupsd.Queue("kitchen")->deviceUri, "serial:/dev/ttyS2");
    EXPECT_EQ(cupsd.Queue("kitchen")->state, IPP_PSTATE_STOPPED);
  };

  ChildProcess open({kVantornBin, "--version"}, env);
  EXPECT_EQ(open.Finish(30s), 0) << open.err();
  EXPECT_THAT(open.err(), HasSubstr("vantorn: print queues: no journal was read: state folder " +
                                    state + " may be changed by other users (mode 0777)"));
  unchanged();
  EXPECT_TRUE(std::filesystem::exists(journal));

  ASSERT_EQ(chmod(state.c_str(), 0700), 0);
  if (geteuid() == 0) {
    ASSERT_EQ(chown(journal.c_str(), 65534, 65534), 0);
    ChildProcess theirs({kVantornBin, "--version"}, env);
    EXPECT_EQ(theirs.Finish(30s), 0) << theirs.err();
    EXPECT_THAT(theirs.err(), HasSubstr("vantorn: print queues: " + journal +
                                        " belongs to nobody, not to root who runs this"));
    unchanged();
    ASSERT_EQ(chown(journal.c_str(), 0, 0), 0);
  }

  // Kept private, it still names nothing a move off COM3 leaves where it left it.
  ChildProcess kept({kVantornBin, "--version"}, env);
  EXPECT_EQ(kept.Finish(30s), 0) << kept.err();
  EXPECT_THAT(kept.err(), HasSubstr("left alone, as no move off COM3 leaves them so: parked (the "
                                    "journal gives it socket://127.0.0.27:9100, which is not "
                                    "COM3's device serial:/dev/ttyS2), kitchen (it prints to "
                                    "serial:/dev/ttyS2, not to file:/dev/null where a move "
                                    "leaves it)"));
  unchanged();
}

// A link or a folder planted where COM3's lock file belongs: the run says so, moves no queue and
// opens no port, rather than run unlocked beside another.
TEST(QueueRecovery, APlantedLockFileStopsTheRunAndIsSaid) {
  PrivateCupsd cupsd;
  ASSERT_TRUE(cupsd.started()) << cupsd.Log();
  const std::unique_ptr<sim::PrinterSim> printer = testing_support::StartedPrinter({});
  const std::string device = "serial:" + printer->PtyPath();
  ASSERT_TRUE(cupsd.AddQueue("receipts", device)) << cupsd.Log();
  testing_support::TempDir dir;
  const std::string image = dir / "image.bin";
  ASSERT_TRUE(testing_support::MadeImage(image));
  const std::string state = dir / "state";
  ASSERT_EQ(mkdir(state.c_str(), 0700), 0);
  const std::string lock = state + "/port-COM3.lock";
  const std::vector<std::string> env{"VANTORN_STATE_DIR=" + state,
                                     "VANTORN_COM3=" + printer->PtyPath()};
  struct Case {
    std::function<bool()> plant;
    std::string says;
  };
  const Case cases[] = {
      {[&] { return symlink((dir / "elsewhere").c_str(), lock.c_str()) == 0; },
       lock + " is a symbolic link, which is never followed; remove it"},
      {[&] { return mkdir(lock.c_str(), 0700) == 0; }, lock + " is a folder; remove it"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(lock);
    ASSERT_TRUE(c.plant()) << c.says;
    ChildProcess run({kVantornBin, "--port", "COM3", "--yes", "firmware", image}, env);
    EXPECT_EQ(run.Finish(30s), 1) << run.err();
    EXPECT_THAT(run.err(), HasSubstr("vantorn: print queues: no lock for COM3 can be taken (" +
                                     c.says + "), so no queue printing to it was moved"));
    EXPECT_THAT(run.err(), HasSubstr("Communication port is unable to connect."));
    EXPECT_THAT(run.err(), HasSubstr("COM3 is " + printer->PtyPath() +
                                     ": not opened without its lock: " + c.says));
    EXPECT_EQ(cupsd.Queue("receipts")->deviceUri, device);
    EXPECT_EQ(cupsd.Queue("receipts")->state, IPP_PSTATE_IDLE);
  }
  EXPECT_TRUE(printer->Received().empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere"));
}

}  // namespace
