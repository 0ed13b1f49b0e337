// The journal's calls on files and its folder, one platform's each (queue_journal_posix.cpp,
// queue_journal_win32.cpp); the journal's text, its locks and what a start does with it are
// queue_journal.cpp's.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "util/result.h"
#include "util/run_lock.h"

// Renames temp, in folder dir, to path, replacing the file that has the name: the name holds the
// old journal or the new one, never neither, and the rename survives a power cut once this
// returns. On a failure temp is removed. replaced is this run's lock on the file path names now,
// if it holds one; Windows cannot rename over an open file, so there it is released first.
Result<void, LockError> RenameJournal(const std::string& temp, const std::string& path,
                                      const std::string& dir, std::optional<LockedFile>& replaced);

// Removes path, in folder dir, for good: a name that is gone already is no failure.
Result<void, LockError> RemoveJournal(const std::string& path, const std::string& dir);

// Removes path, whatever comes of it: what a failed write left behind.
void DiscardFile(const std::string& path);

// Whether anything has the name path.
bool NameTaken(const std::string& path);

// The names of the entries of dir, in no order; none when it cannot be read.
std::vector<std::string> FolderEntries(const std::string& dir);
