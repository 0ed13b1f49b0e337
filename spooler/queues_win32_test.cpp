// The queue moves on the Windows spooler through its table: against a spooler of the test's own
// that keeps its queues in memory and records what it is asked, and against Wine's own spooler.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "spooler/print_queues.h"
#include "util/wide_text_win32.h"

namespace {

using std::chrono::milliseconds;
using ::testing::ElementsAre;

struct FakeQueue {
  std::string name;
  std::string port;
  bool paused = false;
};

// A spooler in memory. Its table's functions are plain pointers, so they reach the one in use
// through current. What is refused: each "pause NAME", "resume NAME", "port NAME" request with a
// count in refuse fails that many times with ERROR_ACCESS_DENIED.
class RecordingSpooler {
 public:
  RecordingSpooler() { current = this; }
  ~RecordingSpooler() { current = nullptr; }
  RecordingSpooler(const RecordingSpooler&) = delete;
  RecordingSpooler& operator=(const RecordingSpooler&) = delete;

  SpoolerLibraryResult Library() const { return WinspoolLibrary{&Close, &Enum, &Get, &Open, &Set}; }

  FakeQueue& Queue(const std::string& name) {
    for (FakeQueue& queue : queues) {
      if (queue.name == name) return queue;
    }
    ADD_FAILURE() << "no queue " << name;
    static FakeQueue none;
    return none;
  }

  std::vector<FakeQueue> queues;
  std::vector<std::string> calls;  // the changes asked, in order
  std::map<std::string, int> refuse;
  DWORD enumError = ERROR_SUCCESS;    // EnumPrintersA fails with it
  std::function<void()> afterSizing;  // runs when EnumPrintersA has named its size
  int enumCalls = 0;
  int openHandles = 0;

 private:
  static inline RecordingSpooler* current = nullptr;

  static size_t Size(const std::vector<const FakeQueue*>& listed) {
    size_t size = listed.size() * sizeof(PRINTER_INFO_2A);
    for (const FakeQueue* queue : listed) size += queue->name.size() + queue->port.size() + 2;
    return size;
  }

  // Records at the start of buffer, their texts after them, as the spooler lays them out.
  static BOOL Fill(const std::vector<const FakeQueue*>& listed, BYTE* buffer, DWORD size,
                   DWORD* needed) {
    *needed = static_cast<DWORD>(Size(listed));
    if (size < *needed) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    auto* records = reinterpret_cast<PRINTER_INFO_2A*>(buffer);
    char* text = reinterpret_cast<char*>(buffer + listed.size() * sizeof(PRINTER_INFO_2A));
    const auto copy = [&text](const std::string& from) {
      char* to = text;
      std::memcpy(to, from.c_str(), from.size() + 1);
      text += from.size() + 1;
      return to;
    };
    for (const FakeQueue* queue : listed) {
      *records = PRINTER_INFO_2A{};
      records->pPrinterName = copy(queue->name);
      records->pPortName = copy(queue->port);
      records->Status = queue->paused ? PRINTER_STATUS_PAUSED : 0;
      ++records;
    }
    return TRUE;
  }

  static bool Refused(const std::string& call) {
    const auto refusal = current->refuse.find(call);
    if (refusal == current->refuse.end() || refusal->second == 0) return false;
    --refusal->second;
    SetLastError(ERROR_ACCESS_DENIED);
    return true;
  }

  static FakeQueue* QueueOf(HANDLE handle) {
    const auto index = reinterpret_cast<size_t>(handle) - 1;
    return index < current->queues.size() ? &current->queues[index] : nullptr;
  }

  static BOOL WINAPI Enum(DWORD flags, LPSTR name, DWORD level, LPBYTE buffer, DWORD size,
                          LPDWORD needed, LPDWORD returned) {
    ++current->enumCalls;
    EXPECT_EQ(flags, static_cast<DWORD>(PRINTER_ENUM_LOCAL));
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(level, 2u);
    if (current->enumError != ERROR_SUCCESS) {
      SetLastError(current->enumError);
      return FALSE;
    }
    std::vector<const FakeQueue*> listed;
    for (const FakeQueue& queue : current->queues) listed.push_back(&queue);
    if (!Fill(listed, buffer, size, needed)) {
      if (current->afterSizing) std::exchange(current->afterSizing, nullptr)();
      return FALSE;
    }
    *returned = static_cast<DWORD>(listed.size());
    return TRUE;
  }

  static BOOL WINAPI Open(LPSTR name, LPHANDLE handle, LPPRINTER_DEFAULTSA defaults) {
    EXPECT_EQ(defaults->DesiredAccess, static_cast<DWORD>(PRINTER_ALL_ACCESS));
    for (size_t i = 0; i < current->queues.size(); ++i) {
      if (current->queues[i].name == name) {
        *handle = reinterpret_cast<HANDLE>(i + 1);
        ++current->openHandles;
        return TRUE;
      }
    }
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }

  static BOOL WINAPI Close(HANDLE) {
    --current->openHandles;
    return TRUE;
  }

  static BOOL WINAPI Get(HANDLE handle, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
    EXPECT_EQ(level, 2u);
    return Fill({QueueOf(handle)}, buffer, size, needed);
  }

  static BOOL WINAPI Set(HANDLE handle, DWORD level, LPBYTE buffer, DWORD command) {
    FakeQueue& queue = *QueueOf(handle);
    if (level == 0) {
      EXPECT_EQ(buffer, nullptr);
      const bool pause = command == PRINTER_CONTROL_PAUSE;
      EXPECT_TRUE(pause || command == PRINTER_CONTROL_RESUME) << command;
      const std::string call = (pause ? "pause " : "resume ") + queue.name;
      if (Refused(call)) return FALSE;
      current->calls.push_back(call);
      queue.paused = pause;
      return TRUE;
    }
    EXPECT_EQ(level, 2u);
    EXPECT_EQ(command, 0u);
    const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(buffer);
    // Only the port changes: the rest is what the spooler gave.
    EXPECT_EQ(std::string(info->pPrinterName), queue.name);
    EXPECT_EQ(info->pSecurityDescriptor, nullptr);
    if (Refused("port " + queue.name)) return FALSE;
    current->calls.push_back("port " + queue.name + " " + info->pPortName);
    queue.port = info->pPortName;
    return TRUE;
  }
};

class WindowsQueueMoves : public ::testing::Test {
 protected:
  SpoolerNote Noter() {
    return [this](const std::string& line) { notes.push_back(line); };
  }

  RecordingSpooler spooler;
  std::vector<std::string> notes;
};

// Only a port named byte for byte as the job names it is the port's: not in small letters, nor in
// a list of ports. The queue paused before stays paused when given back.
TEST_F(WindowsQueueMoves, MovesThePortsQueuesToFileAndGivesEachItsPortBack) {
  spooler.queues = {{"receipts", "COM3:"},  {"kitchen", "COM3:", true}, {"lower", "com3:"},
                    {"two", "COM3:,COM4:"}, {"com4", "COM4:"},          {"usb", "USB001"}};
  const SpoolerLibraryResult library = spooler.Library();
  const auto found = FindQueuesOnPort("COM3:", {}, 256, Noter(), library);
  ASSERT_TRUE(found) << found.failure().reason;
  EXPECT_THAT(found.value(), ElementsAre(MovedQueue{"receipts", "COM3:", false, false},
                                         MovedQueue{"kitchen", "COM3:", true, false}));
  EXPECT_TRUE(spooler.calls.empty());

  ASSERT_TRUE(MoveQueuesAway(found.value(), Noter(), library));
  // Paused before the port changes, so no job starts on "FILE:".
  EXPECT_THAT(spooler.calls, ElementsAre("pause receipts", "port receipts FILE:", "pause kitchen",
                                         "port kitchen FILE:"));
  EXPECT_THAT(notes, ElementsAre("print queues: receipts now prints to FILE: and holds its jobs",
                                 "print queues: kitchen now prints to FILE: and holds its jobs"));
  for (const char* other : {"lower", "two", "com4", "usb"}) {
    EXPECT_FALSE(spooler.Queue(other).paused) << other;
  }

  spooler.calls.clear();
  notes.clear();
  const QueuesGivenBack back = GiveQueuesBack(found.value(), Noter(), {}, library);
  EXPECT_TRUE(back.complete());
  EXPECT_THAT(back.back, ElementsAre("receipts", "kitchen"));
  EXPECT_THAT(spooler.calls,
              ElementsAre("port receipts COM3:", "resume receipts", "port kitchen COM3:"));
  EXPECT_THAT(notes, ElementsAre("print queues: receipts prints to COM3: again",
                                 "print queues: kitchen prints to COM3: again"));
  EXPECT_TRUE(spooler.Queue("kitchen").paused);
  EXPECT_EQ(spooler.openHandles, 0);
}

// Someone else's change wins: a queue on another port, or gone, is left as it is.
TEST_F(WindowsQueueMoves, AQueueChangedOrRemovedMeanwhileIsLeftAsItIs) {
  spooler.queues = {{"moved", "LPT1:", true}, {"kept", "FILE:", true}};
  const std::vector<MovedQueue> away{{"moved", "COM3:"}, {"kept", "COM3:"}, {"gone", "COM3:"}};
  const QueuesGivenBack back = GiveQueuesBack(away, Noter(), {}, spooler.Library());
  EXPECT_TRUE(back.complete());
  EXPECT_THAT(back.back, ElementsAre("kept"));
  EXPECT_THAT(back.leftAlone,
              ElementsAre("moved (it prints to LPT1: now)", "gone (it no longer exists)"));
  EXPECT_THAT(spooler.calls, ElementsAre("port kept COM3:", "resume kept"));
  EXPECT_THAT(notes, ElementsAre("print queues: moved was changed meanwhile and prints to LPT1:, "
                                 "so it was left as it is",
                                 "print queues: kept prints to COM3: again",
                                 "print queues: gone no longer exists, so it was not given back"));
  EXPECT_EQ(spooler.Queue("moved").port, "LPT1:");
  EXPECT_TRUE(spooler.Queue("moved").paused);
}

// A refusal is noted with the system's words, every other queue is still tried, and a give-back
// asks again as its tries say.
TEST_F(WindowsQueueMoves, RefusalsAreNotedAndAGiveBackAsksAgain) {
  spooler.queues = {{"a", "COM3:"}, {"b", "COM3:"}};
  const std::vector<MovedQueue> queues{{"a", "COM3:"}, {"b", "COM3:"}};
  spooler.refuse["port a"] = 1;
  const Result<void, SpoolerError> moved = MoveQueuesAway(queues, Noter(), spooler.Library());
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.failure().code, SpoolerError::kQueuesRefused);
  EXPECT_EQ(moved.failure().reason, "print queues: the spooler refused 1 of 2 queues");
  const std::string denied = WindowsErrorText(ERROR_ACCESS_DENIED);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0], "print queues: the spooler did not move a to FILE: (" + denied + ")");
  EXPECT_EQ(spooler.Queue("b").port, "FILE:");

  struct Case {
    int refusals;  // of "resume b"
    bool complete;
  };
  for (const Case c : {Case{1, true}, Case{3, false}}) {
    spooler.queues = {{"a", "FILE:", true}, {"b", "FILE:", true}};
    spooler.refuse = {{"resume b", c.refusals}};
    notes.clear();
    const QueuesGivenBack back =
        GiveQueuesBack(queues, Noter(), {2, milliseconds(1)}, spooler.Library());
    EXPECT_EQ(back.complete(), c.complete) << c.refusals;
    EXPECT_FALSE(spooler.Queue("a").paused);
    // The port came back the first time; only the resume was asked again.
    EXPECT_EQ(spooler.Queue("b").port, "COM3:");
    EXPECT_EQ(spooler.Queue("b").paused, !c.complete);
    EXPECT_EQ(notes[1], "print queues: the spooler did not give back b (" + denied + ")");
    if (!c.complete) {
      EXPECT_THAT(back.back, ElementsAre("a"));
      ASSERT_EQ(back.stillAway.size(), 1u);
      EXPECT_EQ(back.stillAway[0].name, "b");
      ASSERT_FALSE(back.lastTry);
      EXPECT_EQ(back.lastTry.failure().code, SpoolerError::kQueuesRefused);
      EXPECT_EQ(back.lastTry.failure().reason, "the spooler refused (" + denied + ")");
    } else {
      EXPECT_THAT(back.back, ElementsAre("a", "b"));
    }
  }
  EXPECT_EQ(spooler.openHandles, 0);
}

// A queue of the USB printer keeps its port: it is paused and resumed, nothing more.
TEST_F(WindowsQueueMoves, AUsbQueueIsHeldNotMoved) {
  spooler.queues = {{"usb", "USB001"}};
  const std::vector<MovedQueue> held{{"usb", "USB001", false, true}};
  ASSERT_TRUE(MoveQueuesAway(held, Noter(), spooler.Library()));
  EXPECT_TRUE(spooler.Queue("usb").paused);
  EXPECT_EQ(spooler.Queue("usb").port, "USB001");
  const QueuesGivenBack back = GiveQueuesBack(held, Noter(), {}, spooler.Library());
  EXPECT_TRUE(back.complete());
  EXPECT_THAT(spooler.calls, ElementsAre("pause usb", "resume usb"));
  EXPECT_THAT(
      notes, ElementsAre("print queues: usb holds its jobs", "print queues: usb takes jobs again"));
}

// A spooler that gains a queue between the call that sizes the list and the one that fetches it
// is asked again with room for the new size; one that does not answer moves nothing.
TEST_F(WindowsQueueMoves, TheListIsSizedThenFetchedAndAnUnansweredOneMovesNothing) {
  spooler.queues = {{"first", "COM3:"}};
  spooler.afterSizing = [this] { spooler.queues.push_back({"added meanwhile", "COM3:"}); };
  const auto found = FindQueuesOnPort("COM3:", {}, 256, Noter(), spooler.Library());
  ASSERT_TRUE(found) << found.failure().reason;
  ASSERT_EQ(found.value().size(), 2u);
  EXPECT_EQ(found.value()[1].name, "added meanwhile");
  EXPECT_EQ(spooler.enumCalls, 3);

  spooler.enumError = RPC_S_SERVER_UNAVAILABLE;
  const auto unanswered = FindQueuesOnPort("COM3:", {}, 256, Noter(), spooler.Library());
  ASSERT_FALSE(unanswered);
  EXPECT_EQ(unanswered.failure().code, SpoolerError::kNoSpoolerAnswers);
  EXPECT_EQ(unanswered.failure().reason, "print queues: no print spooler answers (" +
                                             WindowsErrorText(RPC_S_SERVER_UNAVAILABLE) +
                                             "), so no queue printing to COM3 was moved");
  const QueuesGivenBack back = GiveQueuesBack(found.value(), Noter(), {1}, spooler.Library());
  ASSERT_EQ(back.stillAway.size(), 2u);
  EXPECT_EQ(back.lastTry.failure().code, SpoolerError::kNoSpoolerAnswers);
  EXPECT_TRUE(spooler.calls.empty());
  EXPECT_TRUE(notes.empty());
}

// Wine's own spooler, with a printer the test adds on a port of its choosing: listed, moved to
// "FILE:" and given back for real. Wine refuses the pause and resume commands (SetPrinter at level
// 0 fails with ERROR_INVALID_LEVEL), so the table has the spooler's own functions but for those,
// which it records.
class WineSpooler : public ::testing::Test {
 protected:
  void SetUp() override {
    DRIVER_INFO_3A driver{};
    driver.cVersion = 3;
    driver.pName = const_cast<char*>("Vantorn test driver");
    driver.pDriverPath = const_cast<char*>("wineps.drv");
    driver.pConfigFile = const_cast<char*>("wineps.drv");
    driver.pDataFile = const_cast<char*>("generic.ppd");
    ASSERT_TRUE(AddPrinterDriverA(nullptr, 3, reinterpret_cast<BYTE*>(&driver))) << GetLastError();
    PRINTER_INFO_2A printer{};
    printer.pPrinterName = name_.data();
    printer.pPortName = const_cast<char*>("COM5:");
    printer.pDriverName = driver.pName;
    printer.pPrintProcessor = const_cast<char*>("WinPrint");
    printer.pDatatype = const_cast<char*>("RAW");
    const HANDLE added = AddPrinterA(nullptr, 2, reinterpret_cast<BYTE*>(&printer));
    ASSERT_NE(added, nullptr) << GetLastError();
    ClosePrinter(added);
    controls.clear();
  }
  void TearDown() override {
    PRINTER_DEFAULTSA access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    if (OpenPrinterA(name_.data(), &printer, &access)) {
      DeletePrinter(printer);
      ClosePrinter(printer);
    }
  }

  std::string Port() {
    PRINTER_DEFAULTSA access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    if (!OpenPrinterA(name_.data(), &printer, &access)) return "<cannot open>";
    DWORD needed = 0;
    GetPrinterA(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    std::string port = "<cannot read>";
    if (GetPrinterA(printer, 2, buffer.data(), needed, &needed)) {
      port = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data())->pPortName;
    }
    ClosePrinter(printer);
    return port;
  }

  static BOOL WINAPI SetPrinterOrRecord(HANDLE printer, DWORD level, LPBYTE info, DWORD command) {
    if (level != 0) return SetPrinterA(printer, level, info, command);
    controls.push_back(command == PRINTER_CONTROL_PAUSE ? "pause" : "resume");
    return TRUE;
  }

  static inline std::vector<std::string> controls;
  std::string name_ = "vantorn test " + std::to_string(GetCurrentProcessId());
  const SpoolerLibraryResult library_ = WinspoolLibrary{&ClosePrinter, &EnumPrintersA, &GetPrinterA,
                                                        &OpenPrinterA, &SetPrinterOrRecord};
};

TEST_F(WineSpooler, MovesAQueueToFileAndGivesItsPortBack) {
  const SpoolerNote ignore = [](const std::string&) {};
  const auto found = FindQueuesOnPort("COM5:", {}, 256, ignore, library_);
  ASSERT_TRUE(found) << found.failure().reason;
  ASSERT_THAT(found.value(), ElementsAre(MovedQueue{name_, "COM5:", false, false}));
  const Result<void, SpoolerError> moved = MoveQueuesAway(found.value(), ignore, library_);
  ASSERT_TRUE(moved) << moved.failure().reason;
  EXPECT_EQ(Port(), "FILE:");
  const QueuesGivenBack back = GiveQueuesBack(found.value(), ignore, {}, library_);
  EXPECT_TRUE(back.complete()) << back.lastTry.failure().reason;
  EXPECT_EQ(Port(), "COM5:");
  EXPECT_THAT(controls, ElementsAre("pause", "resume"));
}

}  // namespace
