#include "util/private_files.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <utility>

namespace {

// What the system's error number says about a name.
FileError ErrorOf(int error) {
  return error == ENOENT || error == ENOTDIR ? FileError::kFileMissing : FileError::kFileRefused;
}

Result<void, FileError> WriteAll(int fd, const void* bytes, size_t size) {
  const auto* data = static_cast<const char*>(bytes);
  for (size_t done = 0; done < size;) {
    const ssize_t put = write(fd, data + done, size - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return Failure{FileError::kFileRefused, std::strerror(errno)};
    done += static_cast<size_t>(put);
  }
  return {};
}

// A descriptor closed when it goes out of scope; AT_FDCWD stands for the working folder.
class OwnedFd {
 public:
  explicit OwnedFd(int fd) : fd_(fd) {}
  ~OwnedFd() {
    if (fd_ >= 0) close(fd_);
  }
  OwnedFd(OwnedFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  OwnedFd& operator=(OwnedFd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The folder a path's last part is in, open, and that part's name in it.
struct Place {
  OwnedFd folder;
  std::string name;
};

// path's parts between slashes, "." and empty ones left out.
std::deque<std::string> Parts(std::string_view path) {
  std::deque<std::string> parts;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty() && part != ".") parts.emplace_back(part);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return parts;
}

OwnedFd OpenStart(std::string_view path) {
  return OwnedFd(open(path.starts_with('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// As the kernel's own limit of links in one lookup.
constexpr int kLinkLimit = 40;

// Walks path folder by folder, each held open while the next is looked up in it, so that nothing
// renamed or planted meanwhile can turn the walk: a symbolic link on the way is followed only when
// root or the user running owns it (another user's link may lead anywhere; a link itself never
// changes, it can only be replaced, and the walk reads the one it looked at). Missing folders are
// made when makeFolders; the last part is resolved too when followLast. The reason of a failure
// names the part at fault; the caller says what it was doing with path.
Result<Place, FileError> Walk(std::string_view path, bool followLast, bool makeFolders) {
  if (path.empty()) return Failure{FileError::kFileMissing, std::strerror(ENOENT)};
  OwnedFd folder = OpenStart(path);
  if (folder.get() < 0) return Failure{ErrorOf(errno), std::strerror(errno)};
  std::deque<std::string> parts = Parts(path);
  if (parts.empty()) parts.emplace_back(".");
  int links = 0;
  while (true) {
    std::string part = std::move(parts.front());
    parts.pop_front();
    const bool last = parts.empty();
    if (last && !followLast) return Place{std::move(folder), std::move(part)};
    OwnedFd next(openat(folder.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (next.get() < 0 && errno == ENOENT && makeFolders) {
      if (mkdirat(folder.get(), part.c_str(), 0777) != 0 && errno != EEXIST)
        return Failure{ErrorOf(errno), std::strerror(errno)};
      next = OwnedFd(openat(folder.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    }
    if (next.get() < 0) {
      if (last && errno == ENOENT) return Place{std::move(folder), std::move(part)};
      return Failure{ErrorOf(errno), std::strerror(errno)};
    }
    struct stat info {};
    if (fstat(next.get(), &info) != 0) return Failure{ErrorOf(errno), std::strerror(errno)};
    if (S_ISLNK(info.st_mode)) {
      if (info.st_uid != 0 && info.st_uid != geteuid()) {
        return Failure{FileError::kFileRefused,
                       part + " is a symbolic link that belongs to " + OwnerName(info.st_uid) +
                           ", and no path is followed through another user's link"};
      }
      if (++links > kLinkLimit) return Failure{FileError::kFileRefused, std::strerror(ELOOP)};
      std::string target(PATH_MAX, '\0');
      const ssize_t length = readlinkat(next.get(), "", target.data(), target.size());
      if (length < 0) return Failure{ErrorOf(errno), std::strerror(errno)};
      target.resize(static_cast<size_t>(length));
      if (target.starts_with('/')) folder = OpenStart(target);
      if (folder.get() < 0) return Failure{ErrorOf(errno), std::strerror(errno)};
      std::deque<std::string> led = Parts(target);
      if (led.empty() && last) led.emplace_back(".");
      parts.insert(parts.begin(), led.begin(), led.end());
      continue;
    }
    if (last) return Place{std::move(folder), std::move(part)};
    if (!S_ISDIR(info.st_mode)) return Failure{FileError::kFileMissing, std::strerror(ENOTDIR)};
    folder = std::move(next);
  }
}

// As root, a file read (settings, lists of printers) must be root's, writable by root alone, in a
// folder no other user may change: else another user would choose what root acts on. A sticky
// folder such as /tmp is allowed, as nobody else may remove or rename root's file in it.
Result<void, FileError> CheckRootRead(int folder, const struct stat& file,
                                      const std::string& path) {
  if (const auto checked = CheckPrivate(file, path); !checked) return checked;
  struct stat info {};
  if (fstat(folder, &info) != 0) return Failure{ErrorOf(errno), std::strerror(errno)};
  const std::string where = "the folder of " + path;
  if ((info.st_mode & S_ISVTX) != 0 && info.st_uid == geteuid()) return {};
  return CheckPrivate(info, where);
}

}  // namespace

std::string OwnerName(uid_t uid) {
  const passwd* entry = getpwuid(uid);
  return entry != nullptr ? entry->pw_name : "user " + std::to_string(uid);
}

Result<void, FileError> CheckPrivate(const struct stat& info, const std::string& path) {
  if (info.st_uid != geteuid()) {
    return Failure{FileError::kFileRefused, path + " belongs to " + OwnerName(info.st_uid) +
                                                ", not to " + OwnerName(geteuid()) +
                                                " who runs this"};
  }
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return Failure{FileError::kFileRefused,
                   path + " may be changed by other users (mode " + ModeText(info.st_mode) +
                       "); make it writable by its owner alone (chmod go-w)"};
  }
  return {};
}

Result<void, FileError> CheckPrivatePath(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) {
    const int error = errno;
    return Failure{ErrorOf(error), path + ": " + std::strerror(error)};
  }
  return CheckPrivate(info, path);
}

Result<std::string, FileError> ReadSmallFile(const std::string& path, size_t limit) {
  // As root, the path is walked so that no other user's link leads the read to a file of their
  // choosing (the first line of /etc/shadow quoted in an error), and the file judged as root's.
  const bool root = geteuid() == 0;
  Place place{OwnedFd(AT_FDCWD), path};
  if (root) {
    Result<Place, FileError> walked = Walk(path, /*followLast=*/true, /*makeFolders=*/false);
    if (!walked)
      return Failure{walked.failure().code, "cannot read " + path + ": " + walked.failure().reason};
    place = std::move(walked.value());
  }
  const int noFollow = root ? O_NOFOLLOW : 0;
  // A device is refused before it is opened: opening one can already act (a serial line raises
  // its control lines). The look after the open catches what was swapped in meanwhile.
  struct stat named {};
  if (fstatat(place.folder.get(), place.name.c_str(), &named, root ? AT_SYMLINK_NOFOLLOW : 0) !=
      0) {
    const int error = errno;
    return Failure{ErrorOf(error), "cannot read " + path + ": " + std::strerror(error)};
  }
  if (!S_ISREG(named.st_mode)) {
    return Failure{FileError::kFileRefused, "cannot read " + path + ": not a regular file"};
  }
  const OwnedFd fd(openat(place.folder.get(), place.name.c_str(),
                          O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | noFollow));
  if (fd.get() < 0) {
    const int error = errno;
    return Failure{ErrorOf(error), "cannot read " + path + ": " + std::strerror(error)};
  }
  std::string content;
  std::string refusal;
  struct stat info {};
  if (fstat(fd.get(), &info) != 0) {
    refusal = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    refusal = "not a regular file";
  } else if (root) {
    if (const auto trusted = CheckRootRead(place.folder.get(), info, path); !trusted)
      return Failure{FileError::kFileRefused,
                     "cannot read " + path + ": " + trusted.failure().reason};
  }
  if (refusal.empty() && static_cast<uint64_t>(info.st_size) > limit) {
    refusal = "longer than " + std::to_string(limit) + " bytes";
  } else if (refusal.empty()) {
    // One byte more than the limit allows, so that a file that grew meanwhile is seen.
    content.resize(limit + 1);
    size_t done = 0;
    while (done < content.size()) {
      const ssize_t got = read(fd.get(), content.data() + done, content.size() - done);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) refusal = std::strerror(errno);
      if (got <= 0) break;
      done += static_cast<size_t>(got);
    }
    if (refusal.empty() && done > limit)
      refusal = "longer than " + std::to_string(limit) + " bytes";
    content.resize(done);
  }
  if (!refusal.empty())
    return Failure{FileError::kFileRefused, "cannot read " + path + ": " + refusal};
  return content;
}

namespace {

// The place of a file to write: the walk refuses another user's link on the way, and the name
// itself is never followed.
Result<Place, FileError> PlaceToWrite(const std::string& path, const char* verb) {
  Result<Place, FileError> place = Walk(path, /*followLast=*/false, /*makeFolders=*/false);
  if (!place) {
    return Failure{place.failure().code,
                   std::string(verb) + " " + path + ": " + place.failure().reason};
  }
  return place;
}

Result<int, FileError> CreateIn(int folder, const std::string& name, const std::string& path) {
  const int fd =
      openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    const int error = errno;
    if (error == EEXIST) {
      return Failure{FileError::kFileRefused,
                     path + " already exists; name a new file (nothing is written over one)"};
    }
    return Failure{ErrorOf(error), "cannot create " + path + ": " + std::strerror(error)};
  }
  return fd;
}

}  // namespace

Result<int, FileError> CreateNewFile(const std::string& path) {
  const Result<Place, FileError> place = PlaceToWrite(path, "cannot create");
  if (!place) return place.failure();
  return CreateIn(place.value().folder.get(), place.value().name, path);
}

Result<void, FileError> ReplaceFile(const std::string& path, const void* bytes, size_t size) {
  const Result<Place, FileError> place = PlaceToWrite(path, "cannot write");
  if (!place) return place.failure();
  const int folder = place.value().folder.get();
  // A name of our own beside the target, made new: O_EXCL refuses anything planted there.
  const std::string temporaryName = place.value().name + ".tmp" + std::to_string(getpid());
  const std::string temporary = path + ".tmp" + std::to_string(getpid());
  Result<int, FileError> fd = CreateIn(folder, temporaryName, temporary);
  if (!fd) return fd.failure();
  Result<void, FileError> written = WriteAll(fd.value(), bytes, size);
  if (written && fsync(fd.value()) != 0)
    written = Failure{FileError::kFileRefused, std::strerror(errno)};
  if (close(fd.value()) != 0 && written)
    written = Failure{FileError::kFileRefused, std::strerror(errno)};
  if (written && renameat(folder, temporaryName.c_str(), folder, place.value().name.c_str()) != 0) {
    written = Failure{FileError::kFileRefused, std::strerror(errno)};
  }
  if (!written) {
    unlinkat(folder, temporaryName.c_str(), 0);
    return Failure{FileError::kFileRefused,
                   "cannot write " + path + ": " + written.failure().reason};
  }
  return {};
}

Result<void, FileError> MakeFolders(const std::string& path) {
  // The walk makes each missing folder in the one it holds, following no other user's link.
  const Result<Place, FileError> place = Walk(path, /*followLast=*/true, /*makeFolders=*/true);
  struct stat info {};
  if (place &&
      fstatat(place.value().folder.get(), place.value().name.c_str(), &info, AT_SYMLINK_NOFOLLOW) ==
          0 &&
      !S_ISDIR(info.st_mode)) {
    return Failure{FileError::kFileRefused, "cannot make " + path + ": " + std::strerror(ENOTDIR)};
  }
  if (!place) {
    return Failure{place.failure().code, "cannot make " + path + ": " + place.failure().reason};
  }
  return {};
}
