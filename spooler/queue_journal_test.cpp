// The journal's text, and the give-back of a run that ended with queues away, against a CUPS
// daemon of the test's own. The whole road (a run killed with its queues away, the next start)
// is tested with real processes in cli/queue_recovery_test.cpp.
#include "spooler/queue_journal.h"

#include <cups/cups.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "testing/child_process.h"
#include "testing/private_cupsd.h"
#include "testing/scoped_env.h"
#include "testing/temp_dir.h"
#include "util/device_variables.h"

namespace {

using namespace std::chrono_literals;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing_support::ScopedEnv;

std::vector<std::string> Journals(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(QueueJournalText, ReadsBackWhatWasWrittenAndNothingElse) {
  const JournalRecord record{{"vantorn program", 1234, 987654321},
                             "COM3:",
                             {{"a;b$c`d&e|f", "serial:/dev/ttyS2?baud=19200+bits=8", false, false},
                              {"odd name%", "serial:/dev/tty S2", true, false},
                              {"usb", "usb://Vantorn/VT-80%20Plus?serial=A1", false, true}}};
  const std::string text = EncodeJournal(record);
  const std::optional<JournalRecord> back = DecodeJournal(text);
  ASSERT_TRUE(back) << text;
  EXPECT_EQ(back->owner.Encode(), record.owner.Encode());
  EXPECT_EQ(back->winPort, "COM3:");
  ASSERT_EQ(back->queues.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(back->queues[i].name, record.queues[i].name);
    EXPECT_EQ(back->queues[i].deviceUri, record.queues[i].deviceUri);
    EXPECT_EQ(back->queues[i].wasStopped, record.queues[i].wasStopped);
    EXPECT_EQ(back->queues[i].held, record.queues[i].held);
  }

  // A journal cut short, or with a line it does not know, is no journal: nothing is guessed.
  const std::string heading = "vantorn print queues 1\nowner vantorn 1 2\nport COM3:\n";
  const std::string broken[] = {
      text.substr(0, text.size() - 1),
      text.substr(0, text.size() - 4),
      text + "end\n",
      std::string(),
      heading,
      heading + "queue moved started a\nend\n",
      heading + "queue moved paused a serial:/dev/ttyS2\nend\n",
      heading + "queue moved started a%2 serial:/dev/ttyS2\nend\n",
      heading + "port COM4:\nend\n",
      "vantorn print queues 2\nowner vantorn 1 2\nport COM3:\nend\n",
      "vantorn print queues 1\nowner vantorn x 2\nport COM3:\nend\n",
      "vantorn print queues 1\nowner\nport COM3:\nend\n",
      "vantorn print queues 1\nport COM3:\nend\n",
  };
  for (const std::string& journal : broken) EXPECT_FALSE(DecodeJournal(journal)) << journal;
}

class StrandedQueues : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(cupsd_.started()) << cupsd_.Log(); }

  // Queues on COM3 taken away by a run that then ended without giving them back: its journal is
  // in the folder, its lock free.
  void LeaveAway(const std::vector<MovedQueue>& queues) {
    for (const MovedQueue& queue : queues) {
      ASSERT_TRUE(cupsd_.AddQueue(queue.name, queue.deviceUri)) << cupsd_.Log();
    }
    ASSERT_TRUE(MoveQueuesAway(queues, [](const std::string&) {}));
    std::ofstream(dir_ / "queues-COM3-4242-1.journal")
        << EncodeJournal({{"vantorn", 4242, 17}, "COM3:", queues});
  }

  testing_support::PrivateCupsd cupsd_;
  testing_support::TempDir dir_;
};

// The spooler does not answer: the journal stays for the next start, which gives back what is
// still the run's, and leaves a queue someone changed meanwhile as it is, naming it.
TEST_F(StrandedQueues, ComeBackWhenTheSpoolerAnswersExceptWhatSomeoneChanged) {
  LeaveAway({{"receipts", "serial:/dev/ttyS2?baud=9600", false, false},
             {"kitchen", "serial:/dev/ttyS2", false, false}});
  testing_support::ChildProcess changed(
      {"/usr/sbin/lpadmin", "-p", "kitchen", "-v", "serial:/dev/ttyS5"});
  ASSERT_EQ(changed.Finish(20s), 0) << changed.err();

  {
    const std::string nowhere = dir_ / "no-cupsd.sock";
    ScopedEnv server("CUPS_SERVER", nowhere.c_str());
    cupsSetServer(nullptr);
    EXPECT_THAT(
        GiveBackStrandedQueues(dir_.path(), DeviceVariablesFromEnvironment(), {}, {2, 10ms}),
        ElementsAre(AllOf(StartsWith("print queues: vantorn process 4242 ended with the "
                                     "queues of COM3 away; not given back: receipts, "
                                     "kitchen (no print spooler answers at " +
                                     nowhere + " ("),
                          EndsWith("); the next start tries again"))));
  }
  cupsSetServer(nullptr);
  EXPECT_THAT(Journals(dir_.path()), ElementsAre("queues-COM3-4242-1.journal"));
  EXPECT_EQ(cupsd_.Queue("receipts")->deviceUri, "file:/dev/null");

  EXPECT_THAT(GiveBackStrandedQueues(dir_.path(), DeviceVariablesFromEnvironment()),
              ElementsAre("print queues: vantorn process 4242 ended with the queues of COM3 away; "
                          "given back: receipts",
                          "print queues: vantorn process 4242 ended with the queues of COM3 away; "
                          "left as someone changed them meanwhile: kitchen (it prints to "
                          "serial:/dev/ttyS5 now)"));
  EXPECT_EQ(cupsd_.Queue("receipts")->deviceUri, "serial:/dev/ttyS2?baud=9600");
  EXPECT_EQ(cupsd_.Queue("receipts")->state, IPP_PSTATE_IDLE);
  EXPECT_EQ(cupsd_.Queue("kitchen")->deviceUri, "serial:/dev/ttyS5");
  EXPECT_EQ(cupsd_.Queue("kitchen")->state, IPP_PSTATE_STOPPED);
  EXPECT_THAT(Journals(dir_.path()), ElementsAre());
  EXPECT_THAT(GiveBackStrandedQueues(dir_.path(), DeviceVariablesFromEnvironment()), ElementsAre());
}

// A live run's journal is its own: a start leaves it and its queues alone, as it does a file it
// cannot read; only the journals of the port asked for are looked at.
TEST_F(StrandedQueues, LiveRunsAndOtherPortsAreLeftAlone) {
  LeaveAway({{"receipts", "serial:/dev/ttyS2", false, false}});
  std::filesystem::rename(dir_ / "queues-COM3-4242-1.journal", dir_ / "queues-COM4-4242-1.journal");
  const std::vector<MovedQueue> live{{"live", "serial:/dev/ttyS2", false, false}};
  Result<QueueJournal, LockError> journal = QueueJournal::Begin(dir_.path(), "COM3:", live);
  ASSERT_TRUE(journal) << journal.failure().reason;
  std::ofstream(dir_ / "queues-COM3-9-1.journal") << "not a journal\n";

  EXPECT_THAT(GiveBackStrandedQueues(dir_.path(), DeviceVariablesFromEnvironment(), "COM3:"),
              ElementsAre("print queues: " + dir_ / "queues-COM3-9-1.journal" +
                          " is not a journal of this tool; it was left as it is"));
  EXPECT_EQ(cupsd_.Queue("receipts")->deviceUri, "file:/dev/null");
  EXPECT_TRUE(std::filesystem::exists(journal.value().path()));

  EXPECT_TRUE(journal.value().Settle({}));
  EXPECT_FALSE(std::filesystem::exists(journal.value().path()));
  EXPECT_THAT(Journals(dir_.path()),
              ElementsAre("queues-COM3-9-1.journal", "queues-COM4-4242-1.journal"));
  EXPECT_THAT(GiveBackStrandedQueues((dir_ / "none"), DeviceVariablesFromEnvironment()),
              ElementsAre());
}

// A start gives back only what a move off the journal's port leaves, where it left it: a journal
// cannot point a queue at another device, nor take one that sits on its own device.
TEST(QueueJournalGiveBack, OnlyWhatAMoveOffTheJournalsPortLeavesWhereItLeftIt) {
  ScopedEnv com3("VANTORN_COM3", nullptr);
  ScopedEnv lpt1("VANTORN_LPT1", nullptr);
  const std::string null = "file:/dev/null";
  struct Case {
    const char* port;
    MovedQueue queue;
    std::string device;  // where the spooler lists it now
    std::string why;     // "" when it is given back
  };
  const Case cases[] = {
      {"COM3:", {"q", "serial:/dev/ttyS2?baud=9600", false, false}, null, ""},
      {"LPT1:", {"q", "parallel:/dev/lp0", true, false}, null, ""},
      {"USB:",
       {"q", "usb://Maker/Model?serial=A1", false, true},
       "usb://Maker/Model?serial=A1",
       ""},
      {"COM3:",
       {"q", "socket://127.0.0.27:9100", false, false},
       null,
       "the journal gives it socket://127.0.0.27:9100, which is not COM3's device "
       "serial:/dev/ttyS2"},
      {"COM3:",
       {"q", "serial:/dev/ttyS20", false, false},
       null,
       "the journal gives it serial:/dev/ttyS20, which is not COM3's device serial:/dev/ttyS2"},
      {"COM3:",
       {"q", "socket://\x1b]0;x\x07", false, false},
       null,
       "the journal gives it socket://\\x1b]0;x\\x07, which is not COM3's device "
       "serial:/dev/ttyS2"},
      {"COM3:",
       {"q", "serial:/dev/ttyS2", false, false},
       "serial:/dev/ttyS2",
       "it prints to serial:/dev/ttyS2, not to file:/dev/null where a move leaves it"},
      {"COM3:",
       {"q", "serial:/dev/ttyS2", false, true},
       "serial:/dev/ttyS2",
       "a queue of COM3 is moved, never held"},
      {"USB:",
       {"q", "usb://Maker/Model", false, false},
       null,
       "a queue of the USB printer is held, never moved"},
      {"USB:",
       {"q", "socket://127.0.0.27", false, true},
       "socket://127.0.0.27",
       "the journal gives it socket://127.0.0.27, which is no USB printer"},
      {"USB:",
       {"q", "usb://Maker/Model", false, true},
       "usb://Maker/Other",
       "it prints to usb://Maker/Other now"},
      {"TCP/IP:",
       {"q", "socket://127.0.0.27", false, false},
       null,
       "no queue printing to TCP/IP is ever moved"},
      {"FILE:", {"q", null, false, false}, null, "no queue printing to FILE is ever moved"},
      {"COM0:",
       {"q", "serial:/dev/ttyS2", false, false},
       null,
       "no queue printing to COM0 is ever moved"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WhyNotGivenBack(c.port, DeviceVariablesFromEnvironment(), c.queue, c.device), c.why)
        << c.port << " " << c.queue.deviceUri << " on " << c.device;
  }
}

// A journal in a folder another user may change, or one that is not the user's own private file,
// is not read: not one queue changes, whatever it names.
TEST_F(StrandedQueues, AJournalTheUserDidNotKeepPrivateChangesNoQueue) {
  const std::vector<MovedQueue> away{{"receipts", "serial:/dev/ttyS2", false, false}};
  LeaveAway(away);
  const std::string journal = EncodeJournal({{"vantorn", 4242, 17}, "COM3:", away});
  const std::string name = "queues-COM3-4242-1.journal";
  const auto write = [&journal](const std::string& path, mode_t mode) {
    std::ofstream(path) << journal;
    return chmod(path.c_str(), mode) == 0;
  };
  struct Case {
    const char* folder;
    std::function<bool(const std::string& dir)> plant;
    std::string says;
  };
  const Case cases[] = {
      {"open",
       [&](const std::string& dir) {
         return mkdir(dir.c_str(), 0700) == 0 && chmod(dir.c_str(), 0777) == 0 &&
                write(dir + "/" + name, 0600);
       },
       "print queues: no journal was read: state folder " + dir_ / "open" +
           " may be changed by other users (mode 0777)"},
      {"theirs",
       [&](const std::string& dir) {
         return mkdir(dir.c_str(), 0700) == 0 && write(dir + "/" + name, 0600) &&
                chown((dir + "/" + name).c_str(), 65534, 65534) == 0;
       },
       "print queues: " + dir_ / "theirs/" + name + " belongs to nobody, not to root"},
      {"writable",
       [&](const std::string& dir) {
         return mkdir(dir.c_str(), 0700) == 0 && write(dir + "/" + name, 0666);
       },
       "print queues: " + dir_ / "writable/" + name + " may be changed by other users (mode 0666)"},
      {"link",
       [&](const std::string& dir) {
         return mkdir(dir.c_str(), 0700) == 0 && write(dir_ / "elsewhere", 0600) &&
                symlink((dir_ / "elsewhere").c_str(), (dir + "/" + name).c_str()) == 0;
       },
       "print queues: " + dir_ / "link/" + name + " is a symbolic link, which is never followed"},
  };
  for (const Case& c : cases) {
    if (geteuid() != 0 && std::string(c.folder) == "theirs") continue;
    const std::string dir = dir_ / c.folder;
    ASSERT_TRUE(c.plant(dir)) << c.folder;
    EXPECT_THAT(GiveBackStrandedQueues(dir, DeviceVariablesFromEnvironment()),
                ElementsAre(HasSubstr(c.says)))
        << c.folder;
    EXPECT_EQ(cupsd_.Queue("receipts")->deviceUri, "file:/dev/null") << c.folder;
    EXPECT_EQ(cupsd_.Queue("receipts")->state, IPP_PSTATE_STOPPED) << c.folder;
  }
  // The same journal kept private is given back.
  EXPECT_THAT(GiveBackStrandedQueues(dir_.path(), DeviceVariablesFromEnvironment()),
              ElementsAre(EndsWith("given back: receipts")));
  EXPECT_EQ(cupsd_.Queue("receipts")->deviceUri, "serial:/dev/ttyS2");
}

// A journal of the user's own that names a queue where no move off its port leaves it leaves that
// queue as it is, says so with the journal's text made printable, and is settled.
TEST_F(StrandedQueues, QueuesNotWhereAMoveLeftThemAreLeftAloneAndSaid) {
  ScopedEnv com3("VANTORN_COM3", nullptr);
  const std::vector<MovedQueue> real{{"receipts", "serial:/dev/ttyS2", false, false},
                                     {"kitchen", "serial:/dev/ttyS2", false, true}};
  for (const MovedQueue& queue : real) ASSERT_TRUE(cupsd_.AddQueue(queue.name, queue.deviceUri));
  // receipts parked on file:/dev/null; kitchen stopped by its owner on its own device.
  ASSERT_TRUE(MoveQueuesAway(real, [](const std::string&) {}));
  std::ofstream(dir_ / "queues-COM3-4242-1.journal")
      << EncodeJournal({{"van\x1b[2Jtorn", 4242, 17},
                        "COM3:",
                        {{"receipts", "socket://127.0.0.27:9100", false, false},
                         {"kitchen", "serial:/dev/ttyS2", false, false}}});

  EXPECT_THAT(GiveBackStrandedQueues(dir_.path(), DeviceVariablesFromEnvironment()),
              ElementsAre("print queues: van\\x1b[2Jtorn process 4242 ended with the queues of "
                          "COM3 away; left alone, as no move off COM3 leaves them so: receipts "
                          "(the journal gives it socket://127.0.0.27:9100, which is not COM3's "
                          "device serial:/dev/ttyS2), kitchen (it prints to serial:/dev/ttyS2, "
                          "not to file:/dev/null where a move leaves it)"));
  EXPECT_EQ(cupsd_.Queue("receipts")->deviceUri, "file:/dev/null");
  EXPECT_EQ(cupsd_.Queue("receipts")->state, IPP_PSTATE_STOPPED);
  EXPECT_EQ(cupsd_.Queue("kitchen")->deviceUri, "serial:/dev/ttyS2");
  EXPECT_EQ(cupsd_.Queue("kitchen")->state, IPP_PSTATE_STOPPED);
  EXPECT_THAT(Journals(dir_.path()), ElementsAre());
}

}  // namespace
