/*
 * Looks at files and reads them through the Win32 calls, with each path turned into wide text
 * first and failures returned as the system's error text. LookAtFile takes its facts from the
 * path, ReadOnlyFile::Facts from the open handle. Both build size and time with the same helpers,
 * so the two sets can be compared field by field. Facts and Read need a file whose error() is
 * empty.
 */
#include "engine/file_read.h"

#include "util/win32.h"

#include <algorithm>

#include "util/device_name.h"
#include "util/wide_text_win32.h"

namespace {

// The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
int64_t Ticks(const FILETIME& time) {
  return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) |
                              time.dwLowDateTime);
}

// FILETIME counts steps of 100 ns.
void SetChanged(FileFacts& facts, const FILETIME& time) {
  // 10,000,025 ticks give 1 second and 2,500 nanoseconds. FILETIME starts in 1601, so these
  // seconds are not Unix time.
  facts.changedSeconds = Ticks(time) / 10'000'000;
  facts.changedNanoseconds = Ticks(time) % 10'000'000 * 100;
}

uint64_t Size(DWORD high, DWORD low) {
  return (static_cast<uint64_t>(high) << 32) | low;
}

HANDLE Handle(intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

std::string LookAtFile(const std::string& path, FileFacts& facts) {
  // Not even looked at: a device may act when it is touched.
  if (NamesWindowsDevice(path)) {
    // Kind stays Other and no error is returned, so the caller has to check the kind.
    facts = {};
    return {};
  }
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(WideText(path).c_str(), GetFileExInfoStandard, &data)) {
    return WindowsErrorText(GetLastError());
  }
  facts = {};
  facts.kind = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileFacts::Kind::Folder
                                                                       : FileFacts::Kind::Regular;
  facts.size = Size(data.nFileSizeHigh, data.nFileSizeLow);
  SetChanged(facts, data.ftLastWriteTime);
  return {};
}

// Shared for reading only: nobody may write the file while FILE OPEN reads it.
ReadOnlyFile::ReadOnlyFile(const std::string& path) {
  // This also fails while another program has the file open for writing. Failure is
  // INVALID_HANDLE_VALUE, not null, which matches the -1 that handle_ keeps.
  const HANDLE file = CreateFileW(WideText(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error_ = WindowsErrorText(GetLastError());
    return;
  }
  handle_ = reinterpret_cast<intptr_t>(file);
}

ReadOnlyFile::~ReadOnlyFile() {
  if (handle_ != -1) CloseHandle(Handle(handle_));
}

std::string ReadOnlyFile::Facts(FileFacts& facts) const {
  facts = {};
  // A pipe or a console has no place on a disk, whatever its name said.
  if (GetFileType(Handle(handle_)) != FILE_TYPE_DISK) return {};
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(Handle(handle_), &info)) return WindowsErrorText(GetLastError());
  facts.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileFacts::Kind::Folder
                                                                       : FileFacts::Kind::Regular;
  facts.size = Size(info.nFileSizeHigh, info.nFileSizeLow);
  SetChanged(facts, info.ftLastWriteTime);
  return {};
}

long long ReadOnlyFile::Read(uint8_t* data, size_t size, std::string& why) {
  DWORD got = 0;
  // ReadFile counts in 32 bits: without the limit a request for 5 GiB would wrap to 1 GiB. A
  // caller must go by the count returned, not the size asked for.
  const auto wanted = static_cast<DWORD>(std::min<size_t>(size, MAXDWORD));
  if (!ReadFile(Handle(handle_), data, wanted, &got, nullptr)) {
    why = WindowsErrorText(GetLastError());
    return -1;
  }
  return got;
}
