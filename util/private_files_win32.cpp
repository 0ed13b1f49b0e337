#include "util/private_files.h"

#include <fcntl.h>
#include <io.h>

#include "util/win32.h"

#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "util/device_name.h"
#include "util/wide_text_win32.h"

namespace {

// What the system's error code says about a name.
FileError ErrorOf(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileError::kFileMissing
                                                                        : FileError::kFileRefused;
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

namespace {

// What a security descriptor of a file names, freed when it goes.
class Security {
 public:
  explicit Security(const std::string& path) {
    error_ = GetNamedSecurityInfoW(WideText(path).c_str(), SE_FILE_OBJECT,
                                   OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner_,
                                   nullptr, &dacl_, nullptr, &descriptor_);
  }
  ~Security() { LocalFree(descriptor_); }
  Security(const Security&) = delete;
  Security& operator=(const Security&) = delete;

  DWORD error() const { return error_; }
  PSID owner() const { return owner_; }
  // Calls found(sid, rights) for each entry that allows rights to an account on this very object
  // (one only passed on to what a folder will hold is not). No list at all lets everyone do
  // everything: found(nullptr, GENERIC_ALL).
  template <typename Found>
  void ForEachAllowed(Found found) const {
    if (dacl_ == nullptr) {
      found(nullptr, GENERIC_ALL);
      return;
    }
    for (DWORD i = 0; i < dacl_->AceCount; ++i) {
      void* entry = nullptr;
      if (!GetAce(dacl_, i, &entry)) continue;
      const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
      if (allowed->Header.AceType != ACCESS_ALLOWED_ACE_TYPE ||
          (allowed->Header.AceFlags & INHERIT_ONLY_ACE) != 0)
        continue;
      found(const_cast<DWORD*>(&allowed->SidStart), allowed->Mask);
    }
  }

 private:
  DWORD error_ = ERROR_SUCCESS;
  PSID owner_ = nullptr;
  PACL dacl_ = nullptr;
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
};

// The user this process runs as.
std::vector<BYTE> CurrentUser() {
  HANDLE token = nullptr;
  std::vector<BYTE> user;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return user;
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  if (size != 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
    const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    user.assign(static_cast<BYTE*>(sid), static_cast<BYTE*>(sid) + GetLengthSid(sid));
  }
  CloseHandle(token);
  return user;
}

bool IsWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type) {
  BYTE known[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof known;
  return CreateWellKnownSid(type, nullptr, known, &size) && EqualSid(sid, known);
}

// The user running, the administrators and SYSTEM: the accounts that may change what a run trusts.
bool IsTrusted(PSID sid) {
  static const std::vector<BYTE> user = CurrentUser();
  if (sid == nullptr) return false;
  return (!user.empty() && EqualSid(sid, const_cast<BYTE*>(user.data()))) ||
         IsWellKnown(sid, WinLocalSystemSid) || IsWellKnown(sid, WinBuiltinAdministratorsSid);
}

std::string AccountName(PSID sid) {
  if (sid == nullptr) return "everyone (the file has no access list)";
  wchar_t name[256];
  wchar_t domain[256];
  DWORD nameSize = 256;
  DWORD domainSize = 256;
  SID_NAME_USE use{};
  if (LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &use)) {
    return domainSize > 0 ? Utf8Text(domain) + "\\" + Utf8Text(name) : Utf8Text(name);
  }
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(sid, &text)) return "an account";
  const std::string named = Utf8Text(text);
  LocalFree(text);
  return named;
}

// Rights that change a file, or what a folder holds.
constexpr DWORD kChangeRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA |
                                FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER |
                                GENERIC_WRITE | GENERIC_ALL;
constexpr DWORD kReadRights = FILE_READ_DATA | GENERIC_READ | GENERIC_ALL;

Result<void, FileError> CheckOwner(const Security& security, const std::string& path) {
  if (!IsTrusted(security.owner())) {
    return Failure{FileError::kFileRefused,
                   path + " belongs to " + AccountName(security.owner()) +
                       ", not to the user who runs this, the administrators or SYSTEM"};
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
  const Security security(path);
  if (security.error() != ERROR_SUCCESS) {
    return Failure{FileError::kFileRefused, path + ": " + WindowsErrorText(security.error())};
  }
  if (auto owned = CheckOwner(security, path); !owned) return owned;
  PSID writer = nullptr;
  bool others = false;
  security.ForEachAllowed([&](PSID sid, DWORD rights) {
    if (!others && (rights & kChangeRights) != 0 && !IsTrusted(sid)) {
      others = true;
      writer = sid;
    }
  });
  if (others) {
    return Failure{FileError::kFileRefused,
                   path + " may be changed by other users (" + AccountName(writer) +
                       " may write to it); let only its user, the administrators and SYSTEM "
                       "change it"};
  }
  return {};
}

Result<void, FileError> CheckTrustedFile(const std::string& path) {
  if (auto file = CheckPrivatePath(path); !file) return file;
  const std::string folder =
      Utf8Text(std::filesystem::path(WideText(path)).parent_path().wstring());
  const Security security(folder);
  if (security.error() != ERROR_SUCCESS) {
    return Failure{FileError::kFileRefused, folder + ": " + WindowsErrorText(security.error())};
  }
  return CheckOwner(security, "the folder of " + path);
}

std::string OthersWhoMayRead(const std::string& path) {
  const Security security(path);
  if (security.error() != ERROR_SUCCESS) return {};
  std::string reader;
  security.ForEachAllowed([&](PSID sid, DWORD rights) {
    if (reader.empty() && (rights & kReadRights) != 0 && !IsTrusted(sid)) reader = AccountName(sid);
  });
  return reader;
}

Result<std::string, FileError> ReadSmallFile(const std::string& path, size_t limit) {
  // A device is refused before it is opened: opening one can already act (a serial line raises
  // its control lines). The look after the open catches what was swapped in meanwhile.
  if (NamesWindowsDevice(path))
    return Failure{FileError::kFileRefused, "cannot read " + path + ": not a regular file"};
  const std::wstring wide = WideText(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return Failure{ErrorOf(error), "cannot read " + path + ": " + WindowsErrorText(error)};
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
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
  // A device is no new file, but CREATE_NEW would open one that is there (a trace would go out
  // on a port), where Linux's O_EXCL finds its name taken.
  if (NamesWindowsDevice(path)) {
    return Failure{FileError::kFileRefused,
                   path + " names a device; name a new file (nothing is written to one)"};
  }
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

Result<void, FileError> MakeFolders(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(WideText(path)), error);
  if (error)
    return Failure{FileError::kFileRefused, "cannot make " + path + ": " + error.message()};
  return {};
}
