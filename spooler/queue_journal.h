// The journal of the print queues a run has taken from their port, so that none is stranded when
// the run dies with them away (a crash, SIGKILL, a power cut, a closed SSH session): the shop's
// receipts would wait for good, and nobody would be told.
//
// A run writes the journal, durably, before it changes the first queue, and holds a lock on it
// while the queues are away; it removes the journal once every queue is back. A journal whose lock
// is free belongs to a run that has ended, and the next start of either face gives its queues back.
// Journals live in the state folder (util/run_lock.h) as queues-PORT-PID-N.journal. A run acts
// only on journals it can trust: in a folder of the user's alone, each a file of the user's that
// nobody else may write to, and each queue in it one a move off the journal's port leaves.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "spooler/print_queues.h"
#include "util/result.h"
#include "util/run_lock.h"

// Why a journal cannot be taken over beside the failures of its lock file.
enum class JournalError {
  kJournalUnreadable,  // the file is not a whole journal
};

// What QueueJournal::TakeOver fails with: its lock file's failure (LockedFile::Take, reading it),
// or a file that is no journal.
using TakeOverError = std::variant<LockError, JournalError>;

// What a journal holds.
struct JournalRecord {
  RunOwner owner;                  // the run that took the queues
  std::string winPort;             // "COM3:", "USB:"
  std::vector<MovedQueue> queues;  // as they were before the move

  bool operator==(const JournalRecord&) const = default;
};

// The journal's text, and back; nullopt for a text that is not a whole journal.
std::string EncodeJournal(const JournalRecord& record);
std::optional<JournalRecord> DecodeJournal(std::string_view text);

class QueueJournal {
 public:
  // Writes the journal of queues, about to be taken from winPort by this run, into dir: a file
  // written whole, synced, and renamed into place, the folder synced after, so that it is on the
  // disk before any queue changes. The journal stays locked while this object lives.
  // Fails as the state folder (MakeStateDirectory) or the journal's file (LockedFile) does.
  static Result<QueueJournal, LockError> Begin(const std::string& dir, const std::string& winPort,
                                               std::span<const MovedQueue> queues);

  // Takes over the journal at path from a run that has ended: fails with kLockHeld while its run
  // lives, kLockGone when that run removed or replaced it meanwhile, kLockFailed when it cannot be
  // opened, and kJournalUnreadable for a file that is not a whole journal (left as it is).
  static Result<QueueJournal, TakeOverError> TakeOver(const std::string& path);

  const JournalRecord& record() const { return record_; }

  // After a give-back: removes the journal when nothing is still away, else rewrites it with what
  // is. Either way the lock goes, so the next start tries again with what is left.
  Result<void, LockError> Settle(std::span<const MovedQueue> stillAway);

  const std::string& path() const { return path_; }

  QueueJournal(QueueJournal&&) = default;
  QueueJournal& operator=(QueueJournal&&) = default;

 private:
  QueueJournal(std::string dir, std::string path, JournalRecord record, LockedFile lock)
      : dir_(std::move(dir)),
        path_(std::move(path)),
        record_(std::move(record)),
        lock_(std::move(lock)) {}

  std::string dir_;
  std::string path_;
  JournalRecord record_;
  std::optional<LockedFile> lock_;
};

// Whether a start gives queue back as a journal of winPort names it, the spooler listing it on
// device now: only a queue a move off winPort leaves, where that move parks it. A serial or
// parallel port's queues are parked on file:/dev/null and go back to that port's device (options
// kept); the USB printer's are held, parked on their own usb:// device. Under Windows they are
// parked on "FILE:" and go back to the port, the USB printer's held on their USB port
// (queue_match). A journal of any other port names no queue to give back. "" when it gives it back;
// else why not, for the technician, journal text shown as PrintableText. Depends on nothing but its
// arguments, the port mapping devices gives among them.
std::string WhyNotGivenBack(std::string_view winPort, const DeviceVariables& devices,
                            const MovedQueue& queue, std::string_view device);

// Gives back the queues of every journal in dir whose run has ended, as a normal give-back does
// (GiveQueuesBack, tries as given), only journals of winPort when it is not empty. A journal is
// removed once all its queues are back; what the spooler would not take back stays in it for the
// next start, and what WhyNotGivenBack refuses is left alone. A journal whose port a live run of
// ours holds, or whose port's lock cannot be taken, waits. A folder CheckStateDirectory refuses is
// not read, nor is a journal LockedFile::Take refuses. Returns the lines that say what was found
// and done, naming the queues: none when there was nothing to do. Without a folder or a journal
// in it this costs a look at the folder, nothing more: the print system's library is loaded only
// for a journal to act on.
std::vector<std::string> GiveBackStrandedQueues(const std::string& dir,
                                                const DeviceVariables& devices,
                                                std::string_view winPort = {},
                                                const GiveBackTries& tries = {});
