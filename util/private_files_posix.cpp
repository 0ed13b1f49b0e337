#include "util/private_files.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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
  // A device is refused before it is opened: opening one can already act (a serial line raises
  // its control lines). The look after the open catches what was swapped in meanwhile.
  struct stat named {};
  if (stat(path.c_str(), &named) != 0) {
    const int error = errno;
    return Failure{ErrorOf(error), "cannot read " + path + ": " + std::strerror(error)};
  }
  if (!S_ISREG(named.st_mode)) {
    return Failure{FileError::kFileRefused, "cannot read " + path + ": not a regular file"};
  }
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    return Failure{ErrorOf(error), "cannot read " + path + ": " + std::strerror(error)};
  }
  std::string content;
  std::string refusal;
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    refusal = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    refusal = "not a regular file";
  } else if (static_cast<uint64_t>(info.st_size) > limit) {
    refusal = "longer than " + std::to_string(limit) + " bytes";
  } else {
    // One byte more than the limit allows, so that a file that grew meanwhile is seen.
    content.resize(limit + 1);
    size_t done = 0;
    while (done < content.size()) {
      const ssize_t got = read(fd, content.data() + done, content.size() - done);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) refusal = std::strerror(errno);
      if (got <= 0) break;
      done += static_cast<size_t>(got);
    }
    if (refusal.empty() && done > limit)
      refusal = "longer than " + std::to_string(limit) + " bytes";
    content.resize(done);
  }
  close(fd);
  if (!refusal.empty())
    return Failure{FileError::kFileRefused, "cannot read " + path + ": " + refusal};
  return content;
}

Result<int, FileError> CreateNewFile(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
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

Result<void, FileError> ReplaceFile(const std::string& path, const void* bytes, size_t size) {
  // A name of our own beside the target, made new: O_EXCL refuses anything planted there.
  const std::string temporary = path + ".tmp" + std::to_string(getpid());
  Result<int, FileError> fd = CreateNewFile(temporary);
  if (!fd) return fd.failure();
  Result<void, FileError> written = WriteAll(fd.value(), bytes, size);
  if (written && fsync(fd.value()) != 0)
    written = Failure{FileError::kFileRefused, std::strerror(errno)};
  if (close(fd.value()) != 0 && written)
    written = Failure{FileError::kFileRefused, std::strerror(errno)};
  if (written && rename(temporary.c_str(), path.c_str()) != 0) {
    written = Failure{FileError::kFileRefused, std::strerror(errno)};
  }
  if (!written) {
    unlink(temporary.c_str());
    return Failure{FileError::kFileRefused,
                   "cannot write " + path + ": " + written.failure().reason};
  }
  return {};
}
