// Locks that keep runs of our programs apart. Each is an flock (on Windows a LockFileEx) on a file
// in the state folder, and the kernel drops it when its process ends, however it ends (a crash,
// SIGKILL, a closed SSH session): a lock that can be taken is proof that its owner is gone. The
// file names its owner, for the message that refuses a second run.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

// Where runs keep what must outlive them: VANTORN_STATE_DIR when set (and the program runs with no
// privileges beyond its caller's); else /var/lib/vantorn for root; else $XDG_STATE_HOME/vantorn, or
// ~/.local/state/vantorn when that is unset or not an absolute path. "" when none can be named (no
// HOME). The folder named is used only once CheckStateDirectory takes it, for root as for anyone.
// On Windows: VANTORN_STATE_DIR when set, else %LOCALAPPDATA%\vantorn ("" without LOCALAPPDATA).
std::string StateDirectory();

// Why a lock, a lock file or the state folder cannot be used.
enum class LockError {
  kLockHeld,    // another open file holds the lock: its owner lives
  kLockGone,    // the path was removed or replaced while the lock was taken, or names nothing
  kLockFailed,  // the file cannot be opened, locked, read or written, or is refused; the reason
                // says why
};

// Whether dir may hold what runs trust (port locks, print queue journals): a folder, not a link
// to one, of the effective user's, that nobody else may write to. Fails with kLockGone when
// nothing has the name, else with kLockFailed, the reason naming dir and what to do. On Windows
// the same from its owner and access list (CheckPrivatePath): a folder, not a link (a reparse
// point), of the user's, the administrators' or SYSTEM's, that nobody else may change.
Result<void, LockError> CheckStateDirectory(const std::string& dir);

// Creates dir and its missing parents, each new folder private to the user (on Windows, as its
// parent's access list makes it), then checks dir as CheckStateDirectory does; fails with
// kLockFailed.
Result<void, LockError> MakeStateDirectory(const std::string& dir);

// A process of ours, told apart from a later process with the same id by its start time.
struct RunOwner {
  std::string program;  // "vantorn", "vantorn-program"
  pid_t pid = 0;
  // Clock ticks after boot, as /proc/PID/stat gives it; on Windows the creation time that
  // GetProcessTimes gives, in 100 ns after 1601.
  uint64_t startTime = 0;

  // "vantorn process 1234", as the messages name it: the program's name is read from files, so
  // it is shown as PrintableText.
  std::string Name() const;
  // One line of words, read back by Decode; nullopt for text that is not one.
  std::string Encode() const;
  static std::optional<RunOwner> Decode(std::string_view text);

  bool operator==(const RunOwner&) const = default;
};

// This process.
const RunOwner& ThisRun();

// An open file with an exclusive flock on it, released when the object goes (or the process
// does). The descriptor is closed in programs this process starts. On Windows the lock is a
// LockFileEx on one byte far past the content, since Windows locks keep out readers too and the
// content names the holder; the file stays open to being read, renamed and removed.
class LockedFile {
 public:
  // Opens path (creating it, private to the user, when create is true) and locks it without
  // waiting. A path that no longer names the file that was locked (removed or replaced by a run
  // that finished meanwhile) fails with kLockGone. A link (never followed), a folder or anything
  // but a regular file of the user's that nobody else may write to fails with kLockFailed (on
  // Windows: a link (a reparse point), a folder or anything but a file on a disk).
  static Result<LockedFile, LockError> Take(const std::string& path, bool create);

  LockedFile(LockedFile&& other) noexcept;
  LockedFile& operator=(LockedFile&& other) noexcept;
  ~LockedFile();
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

  // The whole content, read from the start.
  Result<std::string, LockError> Read() const;
  // Replaces the whole content with text and, with durable, waits until it is on the disk.
  Result<void, LockError> Write(std::string_view text, bool durable);

 private:
#ifdef _WIN32
  explicit LockedFile(void* handle) : handle_(handle) {}
  void* handle_ = nullptr;  // a HANDLE
#else
  explicit LockedFile(int fd) : fd_(fd) {}
  int fd_ = -1;
#endif
};

// What stands for port in the names of its files in the state folder (its lock, its print queue
// journals): the name itself ("COM3", "USB", an address), or for a serial device named by its path
// the path without its first '/' and with every other character that a file name here does not
// take (anything but letters, digits, dots and dashes) a '-': "/dev/ttyUSB0" is "dev-ttyUSB0".
std::string PortFileName(std::string_view port);

// Holds the lock of port ("COM3", "USB", a network printer's address) for the rest of the process,
// so that no other run of ours opens the port or moves its print queues meanwhile. Succeeds at
// once when this process holds it already. Fails with kLockHeld, the reason naming the holder
// ("in use by vantorn process 1234"), or with kLockFailed when no lock can be taken (no state
// folder, a refused one, a link or a folder where the lock file belongs), the reason saying which:
// every caller refuses to use the port without it.
Result<void, LockError> HoldPortLock(std::string_view port);

// The lock of port for as long as the returned value lives: an empty value when this process holds
// it for good already. Fails as HoldPortLock does.
Result<std::optional<LockedFile>, LockError> BorrowPortLock(std::string_view port);

// Why the lock of port, as a technician names it, could not be had, for a line that goes on to
// say what was left undone: "COM3 is in use by vantorn process 1234", or "no lock for COM3 can
// be taken (REASON)".
std::string PortNotLocked(std::string_view port, const Failure<LockError>& failure);
