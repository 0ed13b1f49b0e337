// Files a run trusts or creates, kept out of the reach of other users of the machine: a run as
// root must never act on a file another user planted, nor write through a link one left.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdio>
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
// The same for path itself, a symbolic link not followed. On Windows, from its owner and access
// list: owned by the user running, the administrators or SYSTEM, no one else allowed to change it
// (write or add to it, delete it, change its access list or owner), and no link (a reparse point).
Result<void, FileError> CheckPrivatePath(const std::string& path);

#ifdef _WIN32
// A file read that must be trusted (the settings): CheckPrivatePath of the file, and the folder
// that holds it owned by the user running, the administrators or SYSTEM: a folder another user
// made first, as any user may under %PROGRAMDATA%, is theirs to swap the file in.
Result<void, FileError> CheckTrustedFile(const std::string& path);

// The first account besides the user running, the administrators and SYSTEM that path's access
// list lets read it ("Everyone", "BUILTIN\Users"); "" when none.
std::string OthersWhoMayRead(const std::string& path);
#endif

// The whole of path when it is a regular file of at most limit bytes. A FIFO or a device is
// refused without being opened; a file that grows past limit while it is read is refused.
Result<std::string, FileError> ReadSmallFile(const std::string& path, size_t limit);

// Every path these functions write through is walked folder by folder (on Linux): a symbolic link
// on the way is followed only when root or the user running owns it, so that another user's link
// in a folder they may write to cannot lead a write elsewhere ("cannot create P: dir is a symbolic
// link that belongs to alice, and no path is followed through another user's link"). As root,
// ReadSmallFile walks so too, and reads only a file root owns and alone may write, in a folder
// no other user may change (a sticky one, such as /tmp, allowed).

// A new file at path, open for writing, private to the user (0600): fails when anything already
// has the name, a symbolic link included, so that nothing is ever written through a planted link
// or over a file that was there. The descriptor is the caller's to close (on Windows a C runtime
// descriptor too, over the file's handle: _close closes both).
Result<int, FileError> CreateNewFile(const std::string& path);

// Makes the folder path and any missing folder above it, as mkdir -p does.
Result<void, FileError> MakeFolders(const std::string& path);

// CreateNewFile's file as a stream, for a log written line by line (a trace, the simulator's
// events and record); the caller closes it.
Result<std::FILE*, FileError> CreateNewStream(const std::string& path);

// Writes bytes to a new private file beside path, waits until it is on the disk and renames it to
// path, replacing whatever had the name (a link is replaced, not followed): a reader never sees
// half a file, and an old file survives a failure. Nothing is left behind on a failure.
Result<void, FileError> ReplaceFile(const std::string& path, const void* bytes, size_t size);
