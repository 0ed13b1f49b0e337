/*
 * Puts a journal file in place, takes it away and looks up names in its folder with POSIX calls. A
 * rename or removal succeeds only once SyncFolder has flushed the folder, so a failure can also
 * mean that the name has changed but may not outlast a power cut. Discarding and looking up report
 * no errors.
 */
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "spooler/journal_files.h"

namespace {

// The folder's entries are on the disk once this returns: a rename or an unlink survives a
// power cut.
Result<void, LockError> SyncFolder(const std::string& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return Failure{LockError::kLockFailed, "cannot open " + dir + ": " + std::strerror(errno)};
  const int synced = fsync(fd);
  // Kept before close, which may set errno itself.
  const int error = errno;
  close(fd);
  if (synced != 0)
    return Failure{LockError::kLockFailed, "cannot sync " + dir + ": " + std::strerror(error)};
  return {};
}

}  // namespace

Result<void, LockError> RenameJournal(const std::string& temp, const std::string& path,
                                      const std::string& dir, std::optional<LockedFile>&) {
  if (rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    unlink(temp.c_str());
    return Failure{LockError::kLockFailed, "cannot rename " + temp + ": " + std::strerror(error)};
  }
  return SyncFolder(dir);
}

Result<void, LockError> RemoveJournal(const std::string& path, const std::string& dir) {
  // A file already gone counts as removed, and the folder is still synced: a retry after a failed
  // sync can then succeed.
  if (unlink(path.c_str()) != 0 && errno != ENOENT) {
    return Failure{LockError::kLockFailed, "cannot remove " + path + ": " + std::strerror(errno)};
  }
  return SyncFolder(dir);
}

void DiscardFile(const std::string& path) {
  unlink(path.c_str());
}

bool NameTaken(const std::string& path) {
  return access(path.c_str(), F_OK) == 0;
}

std::vector<std::string> FolderEntries(const std::string& dir) {
  std::vector<std::string> names;
  DIR* folder = opendir(dir.c_str());
  // A folder that cannot be opened gives the same empty list as one without entries; an opened one
  // also lists "." and "..".
  if (folder == nullptr) return names;
  while (const dirent* entry = readdir(folder)) names.emplace_back(entry->d_name);
  closedir(folder);
  return names;
}
