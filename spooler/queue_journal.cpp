#include "spooler/queue_journal.h"

#include <algorithm>

#include "link/port_link.h"
#include "link/port_names.h"
#include "spooler/journal_files.h"
#include "spooler/queue_match.h"
#include "util/printable_text.h"
#include "util/run_lock.h"
#include "util/text.h"

namespace {

constexpr std::string_view kHeading = "vantorn print queues 1";

// A name or device URI as one word: '%', blanks and control characters as %XX.
std::string Word(std::string_view text) {
  std::string word;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte == '%' || byte == 0x7f) {
      word += '%';
      AppendHexByte(word, byte, HexCase::Upper);
    } else {
      word += c;
    }
  }
  return word;
}

std::optional<std::string> Unword(std::string_view word) {
  std::string text;
  for (size_t i = 0; i < word.size(); ++i) {
    if (word[i] != '%') {
      text += word[i];
      continue;
    }
    if (i + 2 >= word.size()) return std::nullopt;
    // Word writes upper case digits, and a journal holds only what Word wrote.
    const auto digit = [](char c) { return c >= 'a' && c <= 'f' ? -1 : HexDigit(c); };
    const int high = digit(word[i + 1]);
    const int low = digit(word[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    text += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return text;
}

// The words of a line, split at single blanks.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  for (size_t start = 0;;) {
    const size_t blank = line.find(' ', start);
    words.push_back(line.substr(start, blank == std::string_view::npos ? blank : blank - start));
    if (blank == std::string_view::npos) return words;
    start = blank + 1;
  }
}

std::string Folder(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Puts record at path whole or not at all: a locked file beside it, written and synced, renamed
// into place, the folder synced. The lock goes on with the file under its new name. replaced holds
// the lock on the journal path names now, when this run holds one.
Result<LockedFile, LockError> WriteJournal(const std::string& path, const JournalRecord& record,
                                           std::optional<LockedFile>& replaced) {
  const std::string temp = path + ".tmp";
  Result<LockedFile, LockError> file = LockedFile::Take(temp, true);
  if (!file) return file.failure();
  if (const auto written = file.value().Write(EncodeJournal(record), true); !written) {
    DiscardFile(temp);
    return Failure{LockError::kLockFailed,
                   "cannot write " + temp + ": " + written.failure().reason};
  }
  if (const auto renamed = RenameJournal(temp, path, Folder(path), replaced); !renamed) {
    return renamed.failure();
  }
  return file;
}

std::string Names(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

std::vector<std::string> QueueNames(std::span<const MovedQueue> queues) {
  std::vector<std::string> names;
  for (const MovedQueue& queue : queues) names.push_back(PrintableText(queue.name));
  return names;
}

// The journals in dir, by name, only those of winPort when it is not empty.
std::vector<std::string> JournalPaths(const std::string& dir, std::string_view winPort) {
  std::vector<std::string> paths;
  const std::string prefix =
      "queues-" + (winPort.empty() ? "" : PortFileName(PortNameOf(winPort)) + "-");
  for (const std::string& name : FolderEntries(dir)) {
    if (name.starts_with(prefix) && name.ends_with(".journal")) paths.push_back(dir + "/" + name);
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

}  // namespace

std::string EncodeJournal(const JournalRecord& record) {
  std::string text = std::string(kHeading) + "\nowner " + record.owner.Encode() + "\nport " +
                     Word(record.winPort) + "\n";
  for (const MovedQueue& queue : record.queues) {
    text += std::string("queue ") + (queue.held ? "held" : "moved") + " " +
            (queue.wasStopped ? "stopped" : "started") + " " + Word(queue.name) + " " +
            Word(queue.deviceUri) + "\n";
  }
  // A journal cut short is told by its missing end.
  return text + "end\n";
}

std::optional<JournalRecord> DecodeJournal(std::string_view text) {
  JournalRecord record;
  bool owner = false;
  bool port = false;
  size_t lineNumber = 0;
  for (size_t start = 0; start < text.size(); ++lineNumber) {
    const size_t newline = text.find('\n', start);
    if (newline == std::string_view::npos) return std::nullopt;
    const std::string_view line = text.substr(start, newline - start);
    start = newline + 1;
    if (lineNumber == 0) {
      if (line != kHeading) return std::nullopt;
      continue;
    }
    if (line == "end") {
      // Nothing may follow the end, and a journal names its run and port.
      if (start != text.size() || !owner || !port) return std::nullopt;
      return record;
    }
    const std::vector<std::string_view> words = Words(line);
    if (words[0] == "owner" && words.size() > 1 && !owner) {
      const std::optional<RunOwner> run = RunOwner::Decode(line.substr(6));
      if (!run) return std::nullopt;
      record.owner = *run;
      owner = true;
    } else if (words[0] == "port" && words.size() == 2 && !port) {
      const std::optional<std::string> name = Unword(words[1]);
      if (!name || name->empty()) return std::nullopt;
      record.winPort = *name;
      port = true;
    } else if (words[0] == "queue" && words.size() == 5 &&
               (words[1] == "held" || words[1] == "moved") &&
               (words[2] == "stopped" || words[2] == "started")) {
      const std::optional<std::string> name = Unword(words[3]);
      const std::optional<std::string> uri = Unword(words[4]);
      if (!name || name->empty() || !uri || uri->empty()) return std::nullopt;
      record.queues.push_back({*name, *uri, words[2] == "stopped", words[1] == "held"});
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

Result<QueueJournal, LockError> QueueJournal::Begin(const std::string& dir,
                                                    const std::string& winPort,
                                                    std::span<const MovedQueue> queues) {
  if (const auto made = MakeStateDirectory(dir); !made) return made.failure();
  // Unique to this run: a file of the same name can only be one a run before the last boot left,
  // which the next start still has to give back.
  static unsigned counter = 0;
  std::string path;
  do {
    path = dir + "/queues-" + PortFileName(PortNameOf(winPort)) + "-" +
           std::to_string(ThisRun().pid) + "-" + std::to_string(++counter) + ".journal";
  } while (NameTaken(path));
  JournalRecord record{ThisRun(), winPort, {queues.begin(), queues.end()}};
  std::optional<LockedFile> none;
  Result<LockedFile, LockError> lock = WriteJournal(path, record, none);
  if (!lock) return lock.failure();
  return QueueJournal(dir, path, std::move(record), std::move(lock.value()));
}

Result<QueueJournal, TakeOverError> QueueJournal::TakeOver(const std::string& path) {
  Result<LockedFile, LockError> lock = LockedFile::Take(path, false);
  if (!lock) return Failure<TakeOverError>{lock.failure().code, lock.failure().reason};
  const Result<std::string, LockError> text = lock.value().Read();
  if (!text) {
    return Failure<TakeOverError>{LockError::kLockFailed,
                                  "cannot read " + path + ": " + text.failure().reason};
  }
  std::optional<JournalRecord> record = DecodeJournal(text.value());
  if (!record) {
    return Failure<TakeOverError>{JournalError::kJournalUnreadable,
                                  path + " is not a journal of this tool"};
  }
  return QueueJournal(Folder(path), path, std::move(*record), std::move(lock.value()));
}

Result<void, LockError> QueueJournal::Settle(std::span<const MovedQueue> stillAway) {
  if (!lock_) return {};
  Result<void, LockError> settled;
  if (stillAway.empty()) {
    // Removed while still locked, so a start that takes the lock after this finds it gone.
    settled = RemoveJournal(path_, dir_);
  } else {
    record_.queues.assign(stillAway.begin(), stillAway.end());
    Result<LockedFile, LockError> rewritten = WriteJournal(path_, record_, lock_);
    if (!rewritten) settled = rewritten.failure();
  }
  lock_.reset();
  return settled;
}

std::string WhyNotGivenBack(std::string_view winPort, const DeviceVariables& devices,
                            const MovedQueue& queue, std::string_view device) {
  const std::string port = PrintableText(PortNameOf(winPort));
  const std::optional<PortKind> kind = PortKindOf(PortNameOf(winPort));
  const std::string journalDevice = PrintableText(queue.deviceUri);
  if (kind == PortKind::Usb) {
    if (!queue.held) return "a queue of the USB printer is held, never moved";
    if (!IsUsbPrinterDevice(queue.deviceUri)) {
      return "the journal gives it " + journalDevice + ", which is no USB printer";
    }
    if (device != queue.deviceUri) return "it prints to " + PrintableText(device) + " now";
    return {};
  }
  const std::string portDevice = PortDeviceUri(winPort, devices);
  if ((kind != PortKind::Serial && kind != PortKind::Parallel) || portDevice.empty()) {
    return "no queue printing to " + port + " is ever moved";
  }
  if (queue.held) return "a queue of " + port + " is moved, never held";
  if (!QueuePrintsToPort(queue.deviceUri, winPort, devices)) {
    return "the journal gives it " + journalDevice + ", which is not " + port + "'s device " +
           portDevice;
  }
  const std::string parking = PortDeviceUri("FILE:", {});
  if (device != parking) {
    return "it prints to " + PrintableText(device) + ", not to " + parking +
           " where a move leaves it";
  }
  return {};
}

std::vector<std::string> GiveBackStrandedQueues(const std::string& dir,
                                                const DeviceVariables& devices,
                                                std::string_view winPort,
                                                const GiveBackTries& tries) {
  std::vector<std::string> lines;
  // A folder someone else may write to holds nothing to act on; a missing one holds nothing.
  if (const auto folder = CheckStateDirectory(dir); !folder) {
    if (folder.failure().code != LockError::kLockGone) {
      lines.push_back("print queues: no journal was read: " + folder.failure().reason);
    }
    return lines;
  }
  for (const std::string& path : JournalPaths(dir, winPort)) {
    Result<QueueJournal, TakeOverError> taken = QueueJournal::TakeOver(path);
    if (!taken) {
      // A live run's journal is its own business, and a finished one's is gone.
      const TakeOverError& code = taken.failure().code;
      if (code != TakeOverError{LockError::kLockHeld} &&
          code != TakeOverError{LockError::kLockGone}) {
        lines.push_back("print queues: " + taken.failure().reason + "; it was left as it is");
      }
      continue;
    }
    QueueJournal& journal = taken.value();
    const JournalRecord& record = journal.record();
    const std::string port = PrintableText(PortNameOf(record.winPort));
    const std::string whose =
        "print queues: " + record.owner.Name() + " ended with the queues of " + port + " away; ";
    // A live run holding the port may be using it: its queues come back once it has ended. Nor do
    // they while no lock can tell. A port no move is made off has no lock, and its journal nothing
    // to give back (WhyNotGivenBack).
    const std::optional<PortKind> kind = PortKindOf(PortNameOf(record.winPort));
    const bool moved =
        kind == PortKind::Serial || kind == PortKind::Parallel || kind == PortKind::Usb;
    const Result<std::optional<LockedFile>, LockError> portLock =
        moved ? BorrowPortLock(PortNameOf(record.winPort))
              : Result<std::optional<LockedFile>, LockError>(std::optional<LockedFile>{});
    if (!portLock) {
      lines.push_back(whose + Names(QueueNames(record.queues)) + " wait, since " +
                      PortNotLocked(port, portLock.failure()));
      continue;
    }
    const GiveBackRule fits = [&record, &devices](const MovedQueue& queue,
                                                  const std::string& device) {
      return WhyNotGivenBack(record.winPort, devices, queue, device);
    };
    const QueuesGivenBack result = GiveQueuesBack(
        record.queues, [](const std::string&) {}, tries, SystemSpoolerLibrary(), fits);
    if (!result.back.empty()) lines.push_back(whose + "given back: " + Names(result.back));
    if (!result.leftAlone.empty()) {
      lines.push_back(whose + "left as someone changed them meanwhile: " + Names(result.leftAlone));
    }
    if (!result.refused.empty()) {
      lines.push_back(whose + "left alone, as no move off " + port +
                      " leaves them so: " + Names(result.refused));
    }
    if (!result.complete()) {
      lines.push_back(whose + "not given back: " + Names(QueueNames(result.stillAway)) + " (" +
                      result.lastTry.failure().reason + "); the next start tries again");
    }
    if (const auto settled = journal.Settle(result.stillAway); !settled) {
      lines.push_back("print queues: " + settled.failure().reason);
    }
  }
  return lines;
}
