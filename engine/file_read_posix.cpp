#include "engine/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// The system's reason, in words an operator can act on where the system's own are cryptic.
std::string OpenFailure(int error) {
  if (error == ELOOP) return "its symbolic links go round in a loop";
  return std::strerror(error);
}

FileFacts FactsOf(const struct stat& info) {
  FileFacts facts;
  if (S_ISDIR(info.st_mode)) facts.kind = FileFacts::Kind::Folder;
  if (S_ISREG(info.st_mode)) facts.kind = FileFacts::Kind::Regular;
  facts.size = static_cast<uint64_t>(info.st_size);
  facts.changedSeconds = info.st_mtim.tv_sec;
  facts.changedNanoseconds = info.st_mtim.tv_nsec;
  return facts;
}

}  // namespace

std::string LookAtFile(const std::string& path, FileFacts& facts) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return OpenFailure(errno);
  facts = FactsOf(info);
  return {};
}

ReadOnlyFile::ReadOnlyFile(const std::string& path)
    // O_NONBLOCK in case the path was swapped for a FIFO meanwhile: the facts of the open file
    // refuse it.
    : handle_(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)) {
  if (handle_ < 0) error_ = OpenFailure(errno);
}

ReadOnlyFile::~ReadOnlyFile() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
}

std::string ReadOnlyFile::Facts(FileFacts& facts) const {
  struct stat info {};
  if (fstat(static_cast<int>(handle_), &info) != 0) return std::strerror(errno);
  facts = FactsOf(info);
  return {};
}

long long ReadOnlyFile::Read(uint8_t* data, size_t size, std::string& why) {
  for (;;) {
    const ssize_t n = read(static_cast<int>(handle_), data, size);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    why = std::strerror(errno);
    return -1;
  }
}
