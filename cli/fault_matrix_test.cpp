// The simulated printer's faults × the four port kinds × the jobs, each cell a `vantorn` run as a
// user sees it: the tool's own message and exit status, never a completion, the port closed and
// the print queues back, within the link's time-outs. The README's table of what the tool does on
// each fault is this one. Addresses: 127.0.0.210 - 127.0.0.217 (testing/loopback.h).
#include <arpa/inet.h>
#include <dirent.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "sim/printer_sim.h"
#include "testing/child_process.h"
#include "testing/fake_usb.h"
#include "testing/made_image.h"
#include "testing/private_cupsd.h"
#include "testing/programs.h"
#include "testing/started_printer.h"
#include "testing/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;
using testing_support::ChildProcess;
using testing_support::kVantornBin;

enum class Fault { Silent, Refused, Stall, HangUp, XoffHeld, Garbage, Oversized, Vanish };
enum class Port { Tcp, Serial, Usb, Lpt };
enum class Job { Identify, Firmware, Font, Wireless, Pattern };

constexpr std::array kFaults{Fault::Silent,   Fault::Refused, Fault::Stall,     Fault::HangUp,
                             Fault::XoffHeld, Fault::Garbage, Fault::Oversized, Fault::Vanish};
constexpr std::array kPorts{Port::Tcp, Port::Serial, Port::Usb, Port::Lpt};
constexpr std::array kJobs{Job::Identify, Job::Firmware, Job::Font, Job::Wireless, Job::Pattern};

const char* Name(Fault f) {
  constexpr std::array names{"Silent",   "Refused", "Stall",     "HangUp",
                             "XoffHeld", "Garbage", "Oversized", "Vanish"};
  return names[static_cast<size_t>(f)];
}
const char* Name(Port p) {
  constexpr std::array names{"Tcp", "Serial", "Usb", "Lpt"};
  return names[static_cast<size_t>(p)];
}
const char* Name(Job j) {
  constexpr std::array names{"identify", "firmware", "font", "wireless", "pattern"};
  return names[static_cast<size_t>(j)];
}
// So that a failing cell and ctest's list name the fault and the port, not their bytes.
void PrintTo(Fault f, std::ostream* os) {
  *os << Name(f);
}
void PrintTo(Port p, std::ostream* os) {
  *os << Name(p);
}

// What a user sees in one cell: the exit status and a message the run must show. A cell that does
// not apply (a refused connection off TCP, XOFF off a serial line, the wireless job off USB) is
// not run.
struct Outcome {
  int status = -1;  // -1: the cell does not apply
  std::string_view said;
};
constexpr Outcome kNone{};
constexpr Outcome kNoPort{1, "Communication port is unable to connect."};
constexpr Outcome kNoReply{1, "[3]Communication error. Unavailable to download."};
constexpr Outcome kNoModel{1, "[4]Communication error. Unavailable to download."};
constexpr Outcome kWrite{1, "DOWNLOAD: Communication error. Unavailable to download."};
// The pattern print asks the printer nothing, and what its writes return changes only the count
// it reports: the paper shows whether it printed.
constexpr Outcome kPattern{0, R"("printed":true)"};

struct Row {
  Fault fault;
  Job job;
  std::array<Outcome, 4> byPort;  // TCP, serial, USB, LPT
};

// clang-format off
const Row kMatrix[] = {
  //                                  TCP        serial     USB        LPT
  {Fault::Silent,    Job::Identify, {kNoReply,  kNoReply,  kNoReply,  kNoReply}},
  {Fault::Silent,    Job::Firmware, {kNoReply,  kNoReply,  kNoReply,  kNoReply}},
  {Fault::Silent,    Job::Font,     {kNoReply,  kNoReply,  kNoReply,  kNoReply}},
  {Fault::Silent,    Job::Wireless, {kNone,     kNone,     kNoReply,  kNone}},
  {Fault::Silent,    Job::Pattern,  {kPattern,  kPattern,  kPattern,  kPattern}},

  {Fault::Refused,   Job::Identify, {kNoPort,   kNone,     kNone,     kNone}},
  {Fault::Refused,   Job::Firmware, {kNoPort,   kNone,     kNone,     kNone}},
  {Fault::Refused,   Job::Font,     {kNoPort,   kNone,     kNone,     kNone}},
  {Fault::Refused,   Job::Wireless, {kNone,     kNone,     kNone,     kNone}},
  {Fault::Refused,   Job::Pattern,  {kNoPort,   kNone,     kNone,     kNone}},

  {Fault::Stall,     Job::Identify, {kNoReply,  kNoReply,  kNoReply,  kNoReply}},
  {Fault::Stall,     Job::Firmware, {kWrite,    kWrite,    kWrite,    kWrite}},
  {Fault::Stall,     Job::Font,     {kWrite,    kWrite,    kWrite,    kWrite}},
  {Fault::Stall,     Job::Wireless, {kNone,     kNone,     kWrite,    kNone}},
  {Fault::Stall,     Job::Pattern,  {kPattern,  kPattern,  kPattern,  kPattern}},

  {Fault::HangUp,    Job::Identify, {kNoReply,  kNoReply,  kNoReply,  kNoReply}},
  {Fault::HangUp,    Job::Firmware, {kWrite,    kWrite,    kWrite,    kWrite}},
  {Fault::HangUp,    Job::Font,     {kWrite,    kWrite,    kWrite,    kWrite}},
  {Fault::HangUp,    Job::Wireless, {kNone,     kNone,     kWrite,    kNone}},
  {Fault::HangUp,    Job::Pattern,  {kPattern,  kPattern,  kPattern,  kPattern}},

  // Only a serial line has XON/XOFF; the identify command is in before the XOFF, the model query
  // is held back.
  {Fault::XoffHeld,  Job::Identify, {kNone,     kNoModel,  kNone,     kNone}},
  {Fault::XoffHeld,  Job::Firmware, {kNone,     kWrite,    kNone,     kNone}},
  {Fault::XoffHeld,  Job::Font,     {kNone,     kWrite,    kNone,     kNone}},
  {Fault::XoffHeld,  Job::Wireless, {kNone,     kNone,     kNone,     kNone}},
  {Fault::XoffHeld,  Job::Pattern,  {kNone,     kPattern,  kNone,     kNone}},

  {Fault::Garbage,   Job::Identify, {kNoReply,  kNoReply,  kNoReply,  kNoReply}},
  {Fault::Garbage,   Job::Firmware, {kNoReply,  kNoReply,  kNoReply,  kNoReply}},
  {Fault::Garbage,   Job::Font,     {kNoReply,  kNoReply,  kNoReply,  kNoReply}},
  {Fault::Garbage,   Job::Wireless, {kNone,     kNone,     kNoReply,  kNone}},
  {Fault::Garbage,   Job::Pattern,  {kPattern,  kPattern,  kPattern,  kPattern}},

  {Fault::Oversized, Job::Identify, {kNoReply,  kNoReply,  kNoReply,  kNoReply}},
  {Fault::Oversized, Job::Firmware, {kNoReply,  kNoReply,  kNoReply,  kNoReply}},
  {Fault::Oversized, Job::Font,     {kNoReply,  kNoReply,  kNoReply,  kNoReply}},
  {Fault::Oversized, Job::Wireless, {kNone,     kNone,     kNoReply,  kNone}},
  {Fault::Oversized, Job::Pattern,  {kPattern,  kPattern,  kPattern,  kPattern}},

  {Fault::Vanish,    Job::Identify, {kNoReply,  kNoReply,  kNoReply,  kNoReply}},
  {Fault::Vanish,    Job::Firmware, {kWrite,    kWrite,    kWrite,    kWrite}},
  {Fault::Vanish,    Job::Font,     {kWrite,    kWrite,    kWrite,    kWrite}},
  {Fault::Vanish,    Job::Wireless, {kNone,     kNone,     kWrite,    kNone}},
  {Fault::Vanish,    Job::Pattern,  {kPattern,  kPattern,  kPattern,  kPattern}},
};
// clang-format on

Outcome Expected(Fault fault, Port port, Job job) {
  for (const Row& row : kMatrix) {
    if (row.fault == fault && row.job == job) return row.byPort[static_cast<size_t>(port)];
  }
  return kNone;
}

// Where a fault that strikes part-way does so: inside the first command of the identification,
// inside the test stream, and for the downloads inside the frame, once the printer has said who it
// is.
size_t StrikeAt(Job job) {
  switch (job) {
    case Job::Identify:
      return 1;
    case Job::Pattern:
      return 64;
    default:
      return 4096;
  }
}

sim::Faults FaultsFor(Fault fault, Job job) {
  sim::Faults f;
  switch (fault) {
    case Fault::Silent:
      f.silent = true;
      break;
    case Fault::Refused:
      f.refuse = true;
      break;
    case Fault::Stall:
      f.stallAfter = StrikeAt(job);
      break;
    case Fault::HangUp:
      f.disconnectAfter = StrikeAt(job);
      break;
    case Fault::XoffHeld:
      // Held far longer than any write time-out of the link.
      f.xoffAfter = StrikeAt(job);
      f.xoffHold = 10min;
      break;
    case Fault::Garbage:
      f.garbleReplies = true;
      break;
    case Fault::Oversized:
      f.oversizeReplies = 64 * 1024;
      break;
    case Fault::Vanish:
      f.vanishAfter = StrikeAt(job);
      break;
  }
  return f;
}

// A printer that, without the fault, would take the job: firmware for code 2, the Korean font, a
// WiFi module.
sim::PrinterProfile ProfileFor(Job job) {
  switch (job) {
    case Job::Font:
      return sim::TokenPrinter("_P508HAN");
    case Job::Wireless: {
      sim::PrinterProfile profile = sim::TokenPrinter("_P508V504");
      profile.wifiReply = {'W', 'I', 'F', 'I', '_', 'I', 'N', 'C'};
      return profile;
    }
    default:
      return sim::TokenPrinter("_W66J");
  }
}

// The processes other than this one that hold path open.
std::vector<std::string> Holders(const std::string& path) {
  std::vector<std::string> holders;
  const std::string self = std::to_string(getpid());
  std::error_code ignored;
  for (const auto& process : std::filesystem::directory_iterator("/proc", ignored)) {
    const std::string pid = process.path().filename();
    if (pid == self || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    for (const auto& fd : std::filesystem::directory_iterator(process.path() / "fd", ignored)) {
      if (std::filesystem::read_symlink(fd.path(), ignored) == path) holders.push_back(pid);
    }
  }
  return holders;
}

// How many TCP connections to address:9100 are still established on this machine.
int EstablishedTo(const std::string& address) {
  in_addr raw{};
  inet_pton(AF_INET, address.c_str(), &raw);
  char remote[32];
  std::snprintf(remote, sizeof remote, "%08X:%04X", raw.s_addr, 9100);
  std::ifstream table("/proc/net/tcp");
  std::string line;
  int count = 0;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, peer, state;
    fields >> slot >> local >> peer >> state;
    if (peer == remote && state == "01") ++count;
  }
  return count;
}

class FaultMatrix : public ::testing::TestWithParam<std::tuple<Fault, Port>> {
 protected:
  void SetUp() override {
    const auto [fault, port] = GetParam();
    fault_ = fault;
    port_ = port;
    environment_ = {"XDG_CONFIG_HOME=" + dir_.path()};
    switch (port_) {
      case Port::Tcp:
        address_ = "127.0.0.21" + std::to_string(static_cast<int>(fault_));
        portArguments_ = {"--port", "TCP/IP", "--ip", address_};
        return;
      case Port::Serial:
        device_ = dir_ / "com3";
        portArguments_ = {"--port", "COM3"};
        environment_.push_back("VANTORN_COM3=" + device_);
        queues_ = {{"receipts", "serial:" + device_ + "?baud=115200"}};
        break;
      case Port::Lpt:
        device_ = dir_ / "lpt2";
        portArguments_ = {"--port", "LPT2"};
        environment_.push_back("VANTORN_LPT2=" + device_);
        queues_ = {{"receipts", "parallel:" + device_}};
        break;
      case Port::Usb: {
        // The node itself is the printer's: it appears with the printer and goes when it vanishes.
        const UsbRoots roots = testing_support::AddFakeUsbPrinter(
            dir_.path(), {"lp0", "1a2b", "3c4d", "MFG:Vantorn;MDL:VT-80;SN:A1;", ""});
        device_ = roots.dev + "/usb/lp0";
        portArguments_ = {"--port", "USB"};
        environment_.push_back("VANTORN_SYSFS_ROOT=" + roots.sysfs);
        environment_.push_back("VANTORN_DEV_ROOT=" + roots.dev);
        queues_ = {{"receipts", "usb://Vantorn/VT-80?serial=A1"}};
        break;
      }
    }
    cupsd_.emplace();
    ASSERT_TRUE(cupsd_->started()) << cupsd_->Log();
    for (const auto& [name, uri] : queues_) ASSERT_TRUE(cupsd_->AddQueue(name, uri));
  }

  std::vector<std::string> JobArguments(Job job) {
    switch (job) {
      case Job::Identify:
        return {"identify"};
      case Job::Firmware: {
        const std::string image = dir_ / "image.bin";
        if (!std::filesystem::exists(image)) {
          EXPECT_TRUE(testing_support::MadeImage(image));
        }
        return {"--yes", "firmware", image};
      }
      case Job::Font:
        return {"--yes", "font"};
      case Job::Wireless: {
        const std::string file = dir_ / "wifi.bin";
        std::ofstream(file, std::ios::binary) << std::string(30'000, '\x5a');
        return {"--yes", "wireless", "--module", "wifi", file};
      }
      case Job::Pattern:
        return {"pattern"};
    }
    return {};
  }

  void RunCell(Job job, const Outcome& expected) {
    SCOPED_TRACE(std::string(Name(fault_)) + " on " + Name(port_) + ": " + Name(job));
    sim::Options options;
    options.profile = ProfileFor(job);
    options.faults = FaultsFor(fault_, job);
    if (port_ == Port::Tcp) {
      options.tcpAddress = address_;
    } else {
      options.ptyLink = device_;
    }
    const std::unique_ptr<sim::PrinterSim> printer = testing_support::StartedPrinter(options);
    const std::string pty = printer->PtyPath();

    std::vector<std::string> argv{kVantornBin, "--json"};
    argv.insert(argv.end(), portArguments_.begin(), portArguments_.end());
    const std::vector<std::string> jobArguments = JobArguments(job);
    argv.insert(argv.end(), jobArguments.begin(), jobArguments.end());
    ChildProcess run(argv, environment_);
    // Far above the link's own time-outs: a cell that runs into it has hung.
    EXPECT_EQ(run.Finish(90s), expected.status) << run.err();
    EXPECT_THAT(run.err() + run.out(), HasSubstr(expected.said)) << run.err();
    EXPECT_THAT(run.out(), Not(HasSubstr(R"("completed":true)")));
    EXPECT_THAT(run.err(), Not(HasSubstr("completed,")));
    EXPECT_THAT(run.err(), Not(HasSubstr("downloaded.")));
    EXPECT_TRUE(printer->Frames().empty()) << "a whole frame reached the printer";

    if (port_ == Port::Tcp) {
      EXPECT_EQ(EstablishedTo(address_), 0) << "a connection to the printer is left open";
    } else if (fault_ != Fault::Vanish) {
      // A vanished printer's pseudo-terminal is gone, and its number may already be another
      // test's; a live one is still the printer's.
      EXPECT_THAT(Holders(pty), ::testing::IsEmpty()) << "the port is left open";
    }
    for (const auto& [name, uri] : queues_) {
      const auto queue = cupsd_->Queue(name);
      ASSERT_TRUE(queue) << name;
      EXPECT_EQ(queue->deviceUri, uri) << name;
      EXPECT_EQ(queue->state, 3) << name << " takes jobs again";
    }
  }

  Fault fault_ = Fault::Silent;
  Port port_ = Port::Tcp;
  testing_support::TempDir dir_;
  std::string address_;  // TCP
  std::string device_;   // the others: the printer's device path, and its print queues
  std::map<std::string, std::string> queues_;
  std::optional<testing_support::PrivateCupsd> cupsd_;
  std::vector<std::string> portArguments_;
  std::vector<std::string> environment_;
};

TEST_P(FaultMatrix, EndsWithTheToolsOwnMessageAndNothingLeftBehind) {
  for (const Job job : kJobs) {
    const Outcome expected = Expected(fault_, port_, job);
    if (expected.status >= 0) RunCell(job, expected);
  }
}

// Only the pairs of a fault and a port kind that have a cell to run.
std::vector<std::tuple<Fault, Port>> ApplicablePairs() {
  std::vector<std::tuple<Fault, Port>> pairs;
  for (const Fault fault : kFaults) {
    for (const Port port : kPorts) {
      for (const Job job : kJobs) {
        if (Expected(fault, port, job).status >= 0) {
          pairs.emplace_back(fault, port);
          break;
        }
      }
    }
  }
  return pairs;
}

std::string PairName(const ::testing::TestParamInfo<std::tuple<Fault, Port>>& pair) {
  return std::string(Name(std::get<0>(pair.param))) + Name(std::get<1>(pair.param));
}

INSTANTIATE_TEST_SUITE_P(Cells, FaultMatrix, ::testing::ValuesIn(ApplicablePairs()), PairName);

}  // namespace
