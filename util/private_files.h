// Files a run trusts or creates, kept out of the reach of other users of the machine: a run as
// root must never act on a file another user planted, nor write through a link one left.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

#include "util/result.h"

// Why a file cannot be used as asked.
enum class FileError {
  kFileMissing,  // nothing has the name (or a folder on the way is missing)
  kFileRefused,  // anything else: not a regular file, too long, not private, already there, or
                 // the system would not read or write it; the reason says which
};

// A file's permission bits as chmod takes them: "0640".
std::string ModeText(mode_t mode);

#ifndef _WIN32
// The name of the user uid, or "user 1234" when it has none; for the messages about who owns what.
std::string OwnerName(uid_t uid);

// Succeeds when what info describes is owned by the effective user and nobody else may write to it;
// else a failure naming path, its owner or mode, and what to do.
Result<void, FileError> CheckPrivate(const struct stat& info, const std::string& path);
#endif
// The same for path itself, a symbolic link not followed. Windows keeps who may write to a file in
// its access list, which the user's own folders keep private: there it succeeds for whatever has
// the name and is not a link (a reparse point).
Result<void, FileError> CheckPrivatePath(const std::string& path);

// The whole of path when it is a regular file of at most limit bytes. A FIFO or a device is
// refused without being opened; a file that grows past limit while it is read is refused.
Result<std::string, FileError> ReadSmallFile(const std::string& path, size_t limit);

// A new file at path, open for writing, private to the user (0600): fails when anything already
// has the name, a symbolic link included, so that nothing is ever written through a planted link
// or over a file that was there. The descriptor is the caller's to close (on Windows a C runtime
// descriptor too, over the file's handle: _close closes both).
Result<int, FileError> CreateNewFile(const std::string& path);

// Writes bytes to a new private file beside path, waits until it is on the disk and renames it to
// path, replacing whatever had the name (a link is replaced, not followed): a reader never sees
// half a file, and an old file survives a failure. Nothing is left behind on a failure.
Result<void, FileError> ReplaceFile(const std::string& path, const void* bytes, size_t size);
