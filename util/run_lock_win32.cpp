#include "util/run_lock.h"

#include "util/win32.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "util/private_files.h"
#include "util/settings.h"
#include "util/wide_text_win32.h"

namespace {

// Windows locks are mandatory: a lock on the content would keep a refused run from reading the
// holder's name. The byte locked lies far past any content a lock file holds.
constexpr DWORD kLockedByteHigh = 0x7fffffff;

// What identifies a file on its volume, whatever its name.
struct FileIdentity {
  DWORD volume = 0;
  DWORD indexHigh = 0;
  DWORD indexLow = 0;
  bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> IdentityOf(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

// The file path names now, its link itself when it is one, looked at without being opened for
// reading or writing.
std::optional<FileIdentity> IdentityOf(const std::string& path) {
  const HANDLE file =
      CreateFileW(WideText(path).c_str(), FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<FileIdentity> identity = IdentityOf(file);
  CloseHandle(file);
  return identity;
}

uint64_t CreationTimeOf(HANDLE process) {
  FILETIME created{};
  FILETIME exited{};
  FILETIME kernel{};
  FILETIME user{};
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  return static_cast<uint64_t>(created.dwHighDateTime) << 32 | created.dwLowDateTime;
}

// The program's file name without its folder and ".exe", as a technician names the program.
std::string ProgramName() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return "vantorn";
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return Utf8Text(std::filesystem::path(path).stem().wstring());
}

}  // namespace

std::string StateDirectory() {
  if (std::string dir = EnvironmentText("VANTORN_STATE_DIR"); !dir.empty()) return dir;
  const std::string local = WindowsFolder("LOCALAPPDATA");
  return local.empty() ? local : local + "\\vantorn";
}

Result<void, LockError> CheckStateDirectory(const std::string& dir) {
  static constexpr std::string_view kOtherFolder =
      "; locks and print queue journals are kept only in a folder of the user's alone (or set "
      "VANTORN_STATE_DIR to another)";
  const DWORD attributes = GetFileAttributesW(WideText(dir).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    return Failure{missing ? LockError::kLockGone : LockError::kLockFailed,
                   "state folder " + dir + ": " + WindowsErrorText(error)};
  }
  // A junction or a folder link may point anywhere, another user's folder included.
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return Failure{LockError::kLockFailed,
                   "state folder " + dir + " is not a folder" + std::string(kOtherFolder)};
  }
  if (const auto checked = CheckPrivatePath(dir); !checked) {
    return Failure{LockError::kLockFailed,
                   "state folder " + checked.failure().reason + std::string(kOtherFolder)};
  }
  return {};
}

Result<void, LockError> MakeStateDirectory(const std::string& dir) {
  if (dir.empty())
    return Failure{LockError::kLockFailed, "no state folder (LOCALAPPDATA is not set)"};
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(WideText(dir)), error);
  // Whatever stands in the folder's place is for the check to name.
  if (error && GetFileAttributesW(WideText(dir).c_str()) == INVALID_FILE_ATTRIBUTES) {
    return Failure{LockError::kLockFailed,
                   "cannot make the folder " + dir + ": " + error.message()};
  }
  if (auto checked = CheckStateDirectory(dir); !checked) {
    return Failure{LockError::kLockFailed, checked.failure().reason};
  }
  return {};
}

const RunOwner& ThisRun() {
  static const RunOwner self{ProgramName(), static_cast<pid_t>(GetCurrentProcessId()),
                             CreationTimeOf(GetCurrentProcess())};
  return self;
}

Result<LockedFile, LockError> LockedFile::Take(const std::string& path, bool create) {
  const std::wstring wide = WideText(path);
  // Shared with readers, writers and removers: a refused run reads the holder's name, and a
  // journal is renamed and removed while it is held. The handle is not inherited by children.
  const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    create ? OPEN_ALWAYS : OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
      return Failure{LockError::kLockGone, path + " is gone"};
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      return Failure{LockError::kLockFailed, path + " is a folder; remove it"};
    return Failure{LockError::kLockFailed, "cannot open " + path + ": " + WindowsErrorText(error)};
  }
  LockedFile file(handle);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) {
    return Failure{LockError::kLockFailed,
                   "cannot look at " + path + ": " + WindowsErrorText(GetLastError())};
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return Failure{LockError::kLockFailed,
                   path + " is a symbolic link, which is never followed; remove it"};
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return Failure{LockError::kLockFailed, path + " is a folder; remove it"};
  if (GetFileType(handle) != FILE_TYPE_DISK)
    return Failure{LockError::kLockFailed, path + " is not a regular file; remove it"};
  OVERLAPPED at{};
  at.OffsetHigh = kLockedByteHigh;
  if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    const DWORD error = GetLastError();
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING)
      return Failure{LockError::kLockHeld, path + " is locked by a live run"};
    return Failure{LockError::kLockFailed, "cannot lock " + path + ": " + WindowsErrorText(error)};
  }
  // A run that finishes removes its file while it holds the lock, and one that rewrites it puts a
  // new file in its place: the lock taken must be on the file the path names now.
  const std::optional<FileIdentity> locked = IdentityOf(handle);
  if (!locked || locked != IdentityOf(path))
    return Failure{LockError::kLockGone, path + " was removed or replaced"};
  return file;
}

LockedFile::LockedFile(LockedFile&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

LockedFile& LockedFile::operator=(LockedFile&& other) noexcept {
  if (this != &other) {
    if (handle_ != nullptr) CloseHandle(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

LockedFile::~LockedFile() {
  if (handle_ != nullptr) CloseHandle(handle_);
}

Result<std::string, LockError> LockedFile::Read() const {
  std::string text;
  char buffer[4096];
  for (uint64_t offset = 0;;) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (!ReadFile(handle_, buffer, sizeof buffer, &got, &at)) {
      const DWORD error = GetLastError();
      if (error == ERROR_HANDLE_EOF) return text;
      return Failure{LockError::kLockFailed, WindowsErrorText(error)};
    }
    if (got == 0) return text;
    text.append(buffer, got);
    offset += got;
  }
}

Result<void, LockError> LockedFile::Write(std::string_view text, bool durable) {
  const auto failed = [] {
    return Failure{LockError::kLockFailed, WindowsErrorText(GetLastError())};
  };
  if (!SetFilePointerEx(handle_, LARGE_INTEGER{}, nullptr, FILE_BEGIN) || !SetEndOfFile(handle_))
    return failed();
  for (size_t done = 0; done < text.size();) {
    DWORD put = 0;
    const DWORD piece = static_cast<DWORD>(std::min<size_t>(text.size() - done, 1u << 30));
    if (!WriteFile(handle_, text.data() + done, piece, &put, nullptr)) return failed();
    done += put;
  }
  if (durable && !FlushFileBuffers(handle_)) return failed();
  return {};
}
