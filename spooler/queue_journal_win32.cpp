#include "util/win32.h"

#include "spooler/journal_files.h"
#include "util/wide_text_win32.h"

// A rename written through is on the disk when it returns; there is no folder to sync after it.
// The journal it replaces is let go first: a start that finds it unlocked meanwhile still waits
// for the port's lock, which this run holds while it settles the journal.
Result<void, LockError> RenameJournal(const std::string& temp, const std::string& path,
                                      const std::string&, std::optional<LockedFile>& replaced) {
  replaced.reset();
  if (!MoveFileExW(WideText(temp).c_str(), WideText(path).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = GetLastError();
    DeleteFileW(WideText(temp).c_str());
    return Failure{LockError::kLockFailed,
                   "cannot rename " + temp + ": " + WindowsErrorText(error)};
  }
  return {};
}

// Windows cannot sync a folder: a removal lost to a power cut leaves a journal whose queues the
// next start finds back on their port, and leaves alone.
Result<void, LockError> RemoveJournal(const std::string& path, const std::string&) {
  if (!DeleteFileW(WideText(path).c_str())) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
      return Failure{LockError::kLockFailed,
                     "cannot remove " + path + ": " + WindowsErrorText(error)};
    }
  }
  return {};
}

void DiscardFile(const std::string& path) {
  DeleteFileW(WideText(path).c_str());
}

bool NameTaken(const std::string& path) {
  return GetFileAttributesW(WideText(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> FolderEntries(const std::string& dir) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileW(WideText(dir + "\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    names.push_back(Utf8Text(entry.cFileName));
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  return names;
}
