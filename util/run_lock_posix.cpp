#include "util/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <utility>

#include "util/private_files.h"
#include "util/settings.h"

namespace {

std::string SystemError(int error) {
  return std::strerror(error);
}

// Field 22 of /proc/self/stat; the name in field 2 may hold blanks and parentheses, so the count
// starts after its last ')'.
uint64_t StartTimeOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return 0;
  const char* field = line.c_str() + close + 1;
  for (int number = 3; number < 22 && *field != '\0'; ++number) {
    field = std::strchr(field + 1, ' ');
    if (field == nullptr) return 0;
  }
  return std::strtoull(field, nullptr, 10);
}

}  // namespace

std::string StateDirectory() {
  // A program given privileges its caller lacks takes no folder from the caller's environment.
  if (const char* dir = secure_getenv("VANTORN_STATE_DIR"); dir != nullptr && *dir != '\0') {
    return dir;
  }
  if (geteuid() == 0) return "/var/lib/vantorn";
  const std::string state = XdgUserFolder("XDG_STATE_HOME", ".local/state");
  return state.empty() ? state : state + "/vantorn";
}

Result<void, LockError> CheckStateDirectory(const std::string& dir) {
  // What to do is the same whatever is wrong: runs trust the folder's locks and journals, so it is
  // the user's alone, or another is named.
  static constexpr std::string_view kOtherFolder =
      "; locks and print queue journals are kept only in a folder of the user's alone (or set "
      "VANTORN_STATE_DIR to another)";
  struct stat info {};
  if (lstat(dir.c_str(), &info) != 0) {
    const int error = errno;
    return Failure{error == ENOENT ? LockError::kLockGone : LockError::kLockFailed,
                   "state folder " + dir + ": " + SystemError(error)};
  }
  if (!S_ISDIR(info.st_mode)) {
    return Failure{LockError::kLockFailed,
                   "state folder " + dir + " is not a folder" + std::string(kOtherFolder)};
  }
  if (const auto checked = CheckPrivate(info, dir); !checked) {
    return Failure{LockError::kLockFailed,
                   "state folder " + checked.failure().reason + std::string(kOtherFolder)};
  }
  return {};
}

Result<void, LockError> MakeStateDirectory(const std::string& dir) {
  if (dir.empty()) return Failure{LockError::kLockFailed, "no state folder (HOME is not set)"};
  for (size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
    const std::string part = dir.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      return Failure{LockError::kLockFailed,
                     "cannot make the folder " + part + ": " + SystemError(errno)};
    }
    if (slash == std::string::npos) break;
  }
  if (auto checked = CheckStateDirectory(dir); !checked) {
    return Failure{LockError::kLockFailed, checked.failure().reason};
  }
  return {};
}

const RunOwner& ThisRun() {
  static const RunOwner self{program_invocation_short_name, getpid(), StartTimeOf(getpid())};
  return self;
}

Result<LockedFile, LockError> LockedFile::Take(const std::string& path, bool create) {
  // O_NONBLOCK and O_NOCTTY: whatever was planted under the name is refused below, never waited
  // on or made this process's terminal.
  const int flags =
      O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | (create ? O_CREAT : 0);
  const int fd = open(path.c_str(), flags, 0600);
  if (fd < 0) {
    if (errno == ENOENT) return Failure{LockError::kLockGone, path + " is gone"};
    if (errno == ELOOP) {
      return Failure{LockError::kLockFailed,
                     path + " is a symbolic link, which is never followed; remove it"};
    }
    if (errno == EISDIR) return Failure{LockError::kLockFailed, path + " is a folder; remove it"};
    return Failure{LockError::kLockFailed, "cannot open " + path + ": " + SystemError(errno)};
  }
  LockedFile file(fd);
  // A file that another user made, or may change, says nothing a run can trust.
  struct stat opened {};
  if (fstat(fd, &opened) != 0) {
    return Failure{LockError::kLockFailed, "cannot look at " + path + ": " + SystemError(errno)};
  }
  if (!S_ISREG(opened.st_mode)) {
    return Failure{LockError::kLockFailed, path + " is not a regular file; remove it"};
  }
  if (const auto checked = CheckPrivate(opened, path); !checked) {
    return Failure{LockError::kLockFailed,
                   checked.failure().reason + "; it was not used (remove it)"};
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK)
      return Failure{LockError::kLockHeld, path + " is locked by a live run"};
    return Failure{LockError::kLockFailed, "cannot lock " + path + ": " + SystemError(errno)};
  }
  // A run that finishes removes its file while it holds the lock, and one that rewrites it puts a
  // new file in its place: the lock taken must be on the file the path names now.
  struct stat locked {};
  struct stat named {};
  if (fstat(fd, &locked) != 0 || stat(path.c_str(), &named) != 0 || locked.st_ino != named.st_ino ||
      locked.st_dev != named.st_dev) {
    return Failure{LockError::kLockGone, path + " was removed or replaced"};
  }
  return file;
}

LockedFile::LockedFile(LockedFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

LockedFile& LockedFile::operator=(LockedFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

LockedFile::~LockedFile() {
  if (fd_ >= 0) close(fd_);
}

Result<std::string, LockError> LockedFile::Read() const {
  std::string text;
  char buffer[4096];
  for (off_t offset = 0;;) {
    const ssize_t got = pread(fd_, buffer, sizeof buffer, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Failure{LockError::kLockFailed, SystemError(errno)};
    if (got == 0) return text;
    text.append(buffer, static_cast<size_t>(got));
    offset += got;
  }
}

Result<void, LockError> LockedFile::Write(std::string_view text, bool durable) {
  if (ftruncate(fd_, 0) != 0) return Failure{LockError::kLockFailed, SystemError(errno)};
  for (size_t done = 0; done < text.size();) {
    const ssize_t put =
        pwrite(fd_, text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return Failure{LockError::kLockFailed, SystemError(errno)};
    done += static_cast<size_t>(put);
  }
  if (durable && fsync(fd_) != 0) return Failure{LockError::kLockFailed, SystemError(errno)};
  return {};
}
