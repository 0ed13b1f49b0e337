// The queue moves against a CUPS daemon of the test's own.
#include <cups/cups.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <span>
#include <vector>

#include "engine/moved_queues.h"
#include "testing/child_process.h"
#include "testing/private_cupsd.h"
#include "testing/recording_host.h"
#include "testing/scoped_env.h"
#include "testing/temp_dir.h"
#include "util/device_variables.h"

namespace {

using std::chrono::milliseconds;
using testing_support::PrivateCupsd;
using testing_support::ScopedEnv;

constexpr int kIdle = IPP_PSTATE_IDLE;
constexpr int kStopped = IPP_PSTATE_STOPPED;

// Keeps the Diagnostic lines in the order they came, so that a test can count them and read their
// wording.
class NotingHost : public RecordingHost {
 public:
  void Diagnostic(const std::string& line) override { notes.push_back(line); }
  std::vector<std::string> notes;
};

// Gives each test a daemon, a host and a MovedQueues of its own; a daemon that does not start
// fails SetUp, and the test body is then not run.
class QueueMoves : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(cupsd_.started()) << cupsd_.Log(); }
  void AddQueue(const std::string& name, const std::string& uri) {
    ASSERT_TRUE(cupsd_.AddQueue(name, uri)) << name << "\n" << cupsd_.Log();
  }
  // A queue the daemon does not know comes back with its name in place of a device and with state
  // 0, which is neither idle nor stopped, so the comparison fails with a readable message.
  PrivateCupsd::QueueInfo Queue(const std::string& name) {
    return cupsd_.Queue(name).value_or(PrivateCupsd::QueueInfo{"<no queue " + name + ">", 0});
  }

  // The order of these members matters. The two variables are dealt with before link_ reads the
  // environment, and moved_ comes last so that it is destroyed first and can give its queues back
  // while the daemon still runs.
  ScopedEnv com3_{"VANTORN_COM3", nullptr};
  ScopedEnv com4_{"VANTORN_COM4", nullptr};
  PrivateCupsd cupsd_;
  NotingHost host_;
  PortLink link_{{}, DeviceVariablesFromEnvironment()};
  MovedQueues moved_{host_, link_};
};

TEST_F(QueueMoves, MovesExactlyTheQueuesOnThePortAndGivesEachItsOwnDeviceBack) {
  // CUPS refuses blanks, '"', '\'', '/', '\\', '?' and '#' in queue names; these shell characters
  // it takes.
  const std::string shelly = "a;b$c`d&e|f";
  // COM3 leads to /dev/ttyS2 here, so the first three belong to it, with or without options after
  // the '?'. The other three are near misses: another letter case, another port, and a longer name
  // that begins with the same characters.
  const std::vector<std::pair<std::string, std::string>> queues{
      {"com3-options", "serial:/dev/ttyS2?baud=19200+bits=8"},
      {shelly, "serial:/dev/ttyS2"},
      {"com3-stopped", "serial:/dev/ttyS2"},
      {"com3-lower", "serial:/dev/ttys2"},
      {"com4", "serial:/dev/ttyS3"},
      {"com3-longer", "serial:/dev/ttyS20"},
  };
  for (const auto& [name, uri] : queues) AddQueue(name, uri);
  // Stopped before the move, so that GiveBack has a queue it must not start again.
  testing_support::ChildProcess disable({"/usr/sbin/cupsdisable", "com3-stopped"});
  ASSERT_EQ(disable.Finish(milliseconds(20000)), 0) << disable.err();

  const auto before = std::chrono::steady_clock::now();
  moved_.Move("COM3:", milliseconds(300));
  // Something moved, so Move must have waited out its pause.
  EXPECT_GE(std::chrono::steady_clock::now() - before, milliseconds(300));

  // In the spooler's order, which is by name.
  const std::span<const MovedQueue> moved = moved_.queues();
  ASSERT_EQ(moved.size(), 3u);
  EXPECT_EQ(moved[0].name, shelly);
  EXPECT_EQ(moved[1].name, "com3-options");
  EXPECT_EQ(moved[2].name, "com3-stopped");
  for (const char* name : {"a;b$c`d&e|f", "com3-options", "com3-stopped"}) {
    EXPECT_EQ(Queue(name).deviceUri, "file:/dev/null") << name;
    EXPECT_EQ(Queue(name).state, kStopped) << name;
  }
  // Queues on other devices were not stopped along the way.
  for (const char* name : {"com3-lower", "com4", "com3-longer"}) {
    EXPECT_EQ(Queue(name).state, kIdle) << name;
  }

  moved_.GiveBack();
  EXPECT_TRUE(moved_.queues().empty());
  // Compares the whole URI, so the baud and bits options must come back as well.
  for (const auto& [name, uri] : queues) EXPECT_EQ(Queue(name).deviceUri, uri) << name;
  EXPECT_EQ(Queue(shelly).state, kIdle);
  EXPECT_EQ(Queue("com3-options").state, kIdle);
  EXPECT_EQ(Queue("com3-stopped").state, kStopped) << "a queue stopped before stays stopped";
}

TEST_F(QueueMoves, NoQueueOnThePortMovesNothingAndDoesNotWait) {
  AddQueue("com4", "serial:/dev/ttyS3");
  AddQueue("lpt1", "parallel:/dev/lp0");
  // The pause asked for is 60 seconds and the bound 30, so a Move that waited would fail, while a
  // slow daemon has plenty of time to answer.
  const auto before = std::chrono::steady_clock::now();
  moved_.Move("COM3:", milliseconds(60000));
  EXPECT_LT(std::chrono::steady_clock::now() - before, milliseconds(30000));
  EXPECT_TRUE(moved_.queues().empty());
  moved_.GiveBack();
  EXPECT_EQ(Queue("com4").deviceUri, "serial:/dev/ttyS3");
  EXPECT_EQ(Queue("lpt1").state, kIdle);
  // A port without queues is an ordinary case and is not reported.
  EXPECT_TRUE(host_.notes.empty());
}

// Move starts with GiveBack, so the queue of COM3 is home again before that of COM4 is taken.
// Without that step the second Move would overwrite the list and com3 would stay away.
TEST_F(QueueMoves, MovingAgainGivesBackTheQueuesMovedBefore) {
  AddQueue("com3", "serial:/dev/ttyS2?baud=9600");
  AddQueue("com4", "serial:/dev/ttyS3");
  moved_.Move("COM3:", milliseconds(0));
  moved_.Move("COM4:", milliseconds(0));
  EXPECT_EQ(Queue("com3").deviceUri, "serial:/dev/ttyS2?baud=9600");
  EXPECT_EQ(Queue("com3").state, kIdle);
  ASSERT_EQ(moved_.queues().size(), 1u);
  EXPECT_EQ(moved_.queues()[0].name, "com4");
  moved_.GiveBack();
  EXPECT_EQ(Queue("com4").deviceUri, "serial:/dev/ttyS3");
}

TEST_F(QueueMoves, TheHolderGivesItsQueuesBackWhenItEnds) {
  AddQueue("com3", "serial:/dev/ttyS2?baud=9600");
  {
    // A holder in an inner scope, since the fixture's own ends only after the test body. Nothing
    // calls GiveBack here; the destructor has to.
    MovedQueues moved(host_, link_);
    moved.Move("COM3:", milliseconds(0));
    ASSERT_EQ(Queue("com3").deviceUri, "file:/dev/null");
  }
  EXPECT_EQ(Queue("com3").deviceUri, "serial:/dev/ttyS2?baud=9600");
  EXPECT_EQ(Queue("com3").state, kIdle);
}

// Adds one queue more than the capacity, q000 to q256. The three-digit padding makes the order by
// name the order by number, so q256 is the one left over.
TEST_F(QueueMoves, PastTheTableQueuesStayOnTheirPort) {
  constexpr size_t kTable = MovedQueues::kCapacity;
  char name[16];
  for (size_t i = 0; i <= kTable; ++i) {
    (void)std::snprintf(name, sizeof name, "q%03zu", i);
    AddQueue(name, "serial:/dev/ttyS2");
  }
  moved_.Move("COM3:", milliseconds(0));
  ASSERT_EQ(moved_.queues().size(), kTable);
  EXPECT_EQ(moved_.queues()[kTable - 1].name, "q255");
  EXPECT_EQ(Queue("q255").deviceUri, "file:/dev/null");
  EXPECT_EQ(Queue("q256").deviceUri, "serial:/dev/ttyS2");
  EXPECT_EQ(Queue("q256").state, kIdle);
  // The line about q256 comes first, because Move looks for queues before it moves any; 256 more
  // follow, as many as there are queues moved.
  ASSERT_EQ(host_.notes.size(), kTable + 1);
  EXPECT_NE(host_.notes[0].find("q256 stays on it"), std::string::npos) << host_.notes[0];
  moved_.GiveBack();
  EXPECT_EQ(Queue("q255").deviceUri, "serial:/dev/ttyS2");
  EXPECT_EQ(Queue("q255").state, kIdle);
}

// A pseudo-terminal stands for the printer's serial line, so what the queue prints can be read.
class PseudoTerminal {
 public:
  // path_ stays empty when the master cannot be opened, granted or unlocked, and the test checks
  // for that.
  PseudoTerminal() : master_(posix_openpt(O_RDWR | O_NOCTTY)) {
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) {
      path_ = ptsname(master_);
      // The slave must stay open on this side too, or the line hangs up between opens.
      slave_ = open(path_.c_str(), O_RDWR | O_NOCTTY);
    }
  }
  ~PseudoTerminal() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  const std::string& path() const { return path_; }
  // Reads what arrives until it ends with tail or timeout passes.
  std::string ReadUntil(const std::string& tail, milliseconds timeout) {
    // Bytes from earlier reads count too, as received_ is never emptied. The wait is cut into
    // slices of 100 ms so that the deadline is looked at between them.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!received_.ends_with(tail) && std::chrono::steady_clock::now() < deadline) {
      ReadFor(milliseconds(100));
    }
    return received_;
  }
  // What arrives within timeout.
  std::string ReadFor(milliseconds timeout) {
    pollfd fd{master_, POLLIN, 0};
    // Returns after one read of at most 4096 bytes, as soon as something arrives, and hands back
    // everything received so far, not only the new bytes.
    if (poll(&fd, 1, static_cast<int>(timeout.count())) > 0) {
      char buffer[4096];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) received_.append(buffer, static_cast<size_t>(n));
    }
    return received_;
  }

 private:
  int master_;
  int slave_ = -1;
  std::string path_;
  std::string received_;
};

TEST_F(QueueMoves, NoJobIsLostWhileTheQueueIsMoved) {
  PseudoTerminal line;
  ASSERT_FALSE(line.path().empty());
  ScopedEnv com3("VANTORN_COM3", line.path().c_str());
  // link_ took its devices when the fixture was built, before this variable was set, so it has to
  // be given them again.
  link_.SetDevices(DeviceVariablesFromEnvironment());
  const std::string uri = "serial:" + line.path() + "?baud=9600";
  AddQueue("receipts", uri);

  // The first job is larger than the line's buffers, so with nobody reading it is still printing
  // when the queue moves; the second is sent while the queue is moved.
  testing_support::TempDir files;
  std::string first(size_t{256} * 1024, '1');
  first += "<end of first>";
  const std::string second = "second job\n";
  std::ofstream(files / "first") << first;
  std::ofstream(files / "second") << second;
  // Raw jobs pass through CUPS unfiltered, so the bytes on the line can be compared with the
  // files.
  cups_option_t* raw = nullptr;
  const int rawCount = cupsAddOption("raw", "true", 0, &raw);
  const int firstJob = cupsPrintFile2(CUPS_HTTP_DEFAULT, "receipts", (files / "first").c_str(),
                                      "first", rawCount, raw);
  ASSERT_GT(firstJob, 0) << cupsLastErrorString();
  // Shows that the first job has begun before the queue moves. At most 4096 of its more than
  // 262,144 bytes are read here, so it cannot have finished.
  ASSERT_FALSE(line.ReadFor(milliseconds(20000)).empty()) << "the first job is printing";

  moved_.Move("COM3:", milliseconds(0));
  ASSERT_EQ(moved_.queues().size(), 1u);
  // A stopped queue still accepts jobs; it only does not print them.
  const int secondJob = cupsPrintFile2(CUPS_HTTP_DEFAULT, "receipts", (files / "second").c_str(),
                                       "second", rawCount, raw);
  cupsFreeOptions(rawCount, raw);
  ASSERT_GT(secondJob, 0) << cupsLastErrorString();
  EXPECT_EQ(Queue("receipts").deviceUri, "file:/dev/null");

  // While moved, nothing is printed and nothing is finished: the jobs wait.
  cups_job_t* jobs = nullptr;
  // Asks for finished jobs as well as waiting ones, so a job that had run into /dev/null would
  // show up here with a state other than pending.
  const int jobCount = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "receipts", 0, CUPS_WHICHJOBS_ALL);
  ASSERT_EQ(jobCount, 2);
  for (int i = 0; i < jobCount; ++i) EXPECT_EQ(jobs[i].state, IPP_JSTATE_PENDING) << jobs[i].id;
  cupsFreeJobs(jobCount, jobs);

  moved_.GiveBack();
  EXPECT_EQ(Queue("receipts").deviceUri, uri);
  // The piece of the first job read before the move is still at the front of what was received, so
  // the check is on the ending: the first job whole, then the second.
  const std::string printed = line.ReadUntil(second, milliseconds(60000));
  EXPECT_TRUE(printed.ends_with(first + second))
      << "the first job prints again whole, then the second; got " << printed.size() << " bytes\n"
      << cupsd_.Log().substr(0, 20000);
}

// Does without the fixture, as no daemon may answer: CUPS_SERVER names a socket in an empty
// directory.
TEST(QueueMovesWithoutSpooler, MoveNothingAndSaySo) {
  testing_support::TempDir dir;
  ScopedEnv server("CUPS_SERVER", (dir / "no-cupsd.sock").c_str());
  // Makes the CUPS library drop a server name it may have kept from an earlier test and go back to
  // its default, which takes in CUPS_SERVER.
  cupsSetServer(nullptr);
  NotingHost host;
  PortLink link;
  MovedQueues moved(host, link);
  const auto before = std::chrono::steady_clock::now();
  moved.Move("COM3:", milliseconds(60000));
  // Nothing moved, so the pause of 60 seconds must not be taken.
  EXPECT_LT(std::chrono::steady_clock::now() - before, milliseconds(30000));
  EXPECT_TRUE(moved.queues().empty());
  ASSERT_EQ(host.notes.size(), 1u);
  const std::string& note = host.notes[0];
  EXPECT_TRUE(note.starts_with("print queues: no print spooler answers at " +
                               (dir / "no-cupsd.sock") + " ("))
      << note;
  EXPECT_TRUE(note.ends_with("), so no queue printing to COM3 was moved")) << note;
  moved.GiveBack();
  // Drops the name again, so that later tests in this process do not keep asking at the missing
  // socket.
  cupsSetServer(nullptr);
}

}  // namespace
