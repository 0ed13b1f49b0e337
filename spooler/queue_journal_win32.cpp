#include <windows.h>

#include "spooler/journal_files.h"
#include "spooler/windows_error.h"

// A rename written through is on the disk when it returns; there is no folder to sync after it.
Result<void, LockError> RenameJournal(const std::string& temp, const std::string& path,
                                      const std::string&) {
  if (!MoveFileExA(temp.c_str(), path.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = GetLastError();
    DeleteFileA(temp.c_str());
    return Failure{LockError::kLockFailed,
                   "cannot rename " + temp + ": " + WindowsErrorText(error)};
  }
  return {};
}

// Windows cannot sync a folder: a removal lost to a power cut leaves a journal whose queues the
// next start finds back on their port, and leaves alone.
Result<void, LockError> RemoveJournal(const std::string& path, const std::string&) {
  if (!DeleteFileA(path.c_str())) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
      return Failure{LockError::kLockFailed,
                     "cannot remove " + path + ": " + WindowsErrorText(error)};
    }
  }
  return {};
}

void DiscardFile(const std::string& path) { DeleteFileA(path.c_str()); }

bool NameTaken(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> FolderEntries(const std::string& dir) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA entry;
  const HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    names.emplace_back(entry.cFileName);
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  return names;
}
