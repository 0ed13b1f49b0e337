#include "util/private_files.h"

#include <fcntl.h>
#include <io.h>

#include "util/win32.h"

#include <algorithm>

#include "util/wide_text_win32.h"

namespace {

// What the system's error code says about a name.
FileError ErrorOf(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileError::kFileMissing
                                                                        : FileError::kFileRefused;
}

// Whether path names a device, which Windows finds under reserved names in any folder ("COM1",
// "C:\x\nul.txt") as well as under "\\.\": the full path it makes of one is in the device space.
bool NamesADevice(const std::wstring& path) {
  const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (length == 0) return false;
  std::wstring full(length, L'\0');
  full.resize(GetFullPathNameW(path.c_str(), length, full.data(), nullptr));
  return full.starts_with(L"\\\\.\\") || full.starts_with(L"\\\\?\\");
}

Result<void, FileError> WriteAll(HANDLE file, const void* bytes, size_t size) {
  const auto* data = static_cast<const char*>(bytes);
  for (size_t done = 0; done < size;) {
    DWORD put = 0;
    const DWORD piece = static_cast<DWORD>(std::min<size_t>(size - done, 1u << 30));
    if (!WriteFile(file, data + done, piece, &put, nullptr))
      return Failure{FileError::kFileRefused, WindowsErrorText(GetLastError())};
    done += put;
  }
  return {};
}

}  // namespace

Result<void, FileError> CheckPrivatePath(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WideText(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return Failure{ErrorOf(error), path + ": " + WindowsErrorText(error)};
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return Failure{FileError::kFileRefused,
                   path + " is a link (a reparse point), which is never followed; remove it"};
  }
  return {};
}

Result<std::string, FileError> ReadSmallFile(const std::string& path, size_t limit) {
  // A device is refused before it is opened: opening one can already act (a serial line raises
  // its control lines). The look after the open catches what was swapped in meanwhile.
  const std::wstring wide = WideText(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return Failure{ErrorOf(error), "cannot read " + path + ": " + WindowsErrorText(error)};
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || NamesADevice(wide)) {
    return Failure{FileError::kFileRefused, "cannot read " + path + ": not a regular file"};
  }
  // Shared for writing and deleting too: a lock file is read while its holder has it open.
  const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return Failure{ErrorOf(error), "cannot read " + path + ": " + WindowsErrorText(error)};
  }
  std::string content;
  std::string refusal;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) {
    refusal = WindowsErrorText(GetLastError());
  } else if (GetFileType(file) != FILE_TYPE_DISK ||
             (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    refusal = "not a regular file";
  } else if ((static_cast<uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow) > limit) {
    refusal = "longer than " + std::to_string(limit) + " bytes";
  } else {
    // One byte more than the limit allows, so that a file that grew meanwhile is seen.
    content.resize(limit + 1);
    size_t done = 0;
    while (done < content.size()) {
      DWORD got = 0;
      const DWORD piece = static_cast<DWORD>(std::min<size_t>(content.size() - done, 1u << 30));
      if (!ReadFile(file, content.data() + done, piece, &got, nullptr)) {
        refusal = WindowsErrorText(GetLastError());
        break;
      }
      if (got == 0) break;
      done += got;
    }
    if (refusal.empty() && done > limit)
      refusal = "longer than " + std::to_string(limit) + " bytes";
    content.resize(done);
  }
  CloseHandle(file);
  if (!refusal.empty())
    return Failure{FileError::kFileRefused, "cannot read " + path + ": " + refusal};
  return content;
}

namespace {

// CREATE_NEW fails on any name that is taken, a link's included, so nothing is written through
// one. The folder's access list, the user's own in the folders runs use, keeps the file private.
Result<HANDLE, FileError> CreateNewHandle(const std::string& path) {
  const HANDLE file = CreateFileW(WideText(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
      return Failure{FileError::kFileRefused,
                     path + " already exists; name a new file (nothing is written over one)"};
    }
    return Failure{ErrorOf(error), "cannot create " + path + ": " + WindowsErrorText(error)};
  }
  return file;
}

}  // namespace

Result<int, FileError> CreateNewFile(const std::string& path) {
  const Result<HANDLE, FileError> file = CreateNewHandle(path);
  if (!file) return file.failure();
  // Binary, so that the bytes written are the bytes on the disk, as on Linux.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file.value()), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(file.value());
    DeleteFileW(WideText(path).c_str());
    return Failure{FileError::kFileRefused, "cannot create " + path + ": no descriptor is left"};
  }
  return fd;
}

Result<void, FileError> ReplaceFile(const std::string& path, const void* bytes, size_t size) {
  // A name of our own beside the target, made new: CREATE_NEW refuses anything planted there.
  const std::string temporary = path + ".tmp" + std::to_string(GetCurrentProcessId());
  const Result<HANDLE, FileError> file = CreateNewHandle(temporary);
  if (!file) return file.failure();
  Result<void, FileError> written = WriteAll(file.value(), bytes, size);
  if (written && !FlushFileBuffers(file.value()))
    written = Failure{FileError::kFileRefused, WindowsErrorText(GetLastError())};
  CloseHandle(file.value());
  // A link in path's place is itself replaced: the move renames over the name, not through it.
  if (written && !MoveFileExW(WideText(temporary).c_str(), WideText(path).c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    written = Failure{FileError::kFileRefused, WindowsErrorText(GetLastError())};
  }
  if (!written) {
    DeleteFileW(WideText(temporary).c_str());
    return Failure{FileError::kFileRefused,
                   "cannot write " + path + ": " + written.failure().reason};
  }
  return {};
}
