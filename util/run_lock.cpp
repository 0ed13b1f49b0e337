#include "util/run_lock.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "util/printable_text.h"
#include "util/private_files.h"

namespace {

bool PlainInFileName(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-';
}

// A port name is part of a file name: nothing but letters, digits, dots and dashes.
bool UsableInFileName(std::string_view port) {
  if (port.empty() || port.front() == '.') return false;
  return std::all_of(port.begin(), port.end(), PlainInFileName);
}

// The port locks this process keeps until it ends.
std::map<std::string, LockedFile, std::less<>>& HeldPorts() {
  static std::map<std::string, LockedFile, std::less<>> held;
  return held;
}

// Threads of one process may take port locks at once (a scan identifies many printers together).
std::mutex g_heldPortsMutex;

// Far more than an owner line takes; a lock file longer than this names no owner.
constexpr size_t kOwnerLineLimit = 4096;

// The port's lock taken now, its owner written in it; on kLockHeld the reason names the holder.
Result<LockedFile, LockError> TakePortLock(std::string_view port) {
  const std::string name = PortFileName(port);
  if (!UsableInFileName(name)) {
    return Failure{LockError::kLockFailed, "no lock for the port name " + std::string(port)};
  }
  const std::string dir = StateDirectory();
  if (const auto made = MakeStateDirectory(dir); !made)
    return Failure{LockError::kLockFailed, made.failure().reason};
  const std::string path = dir + "/port-" + name + ".lock";
  Result<LockedFile, LockError> lock = LockedFile::Take(path, true);
  if (!lock) {
    if (lock.failure().code != LockError::kLockHeld) return lock;
    // The holder wrote its name right after it took the lock; a holder caught in between has none.
    const auto text = ReadSmallFile(path, kOwnerLineLimit);
    const std::string_view content = text ? std::string_view(text.value()) : std::string_view();
    const std::optional<RunOwner> owner = RunOwner::Decode(content.substr(0, content.find('\n')));
    return Failure{LockError::kLockHeld,
                   "in use by " + (owner ? owner->Name() : "another run of this tool")};
  }
  if (const auto written = lock.value().Write(ThisRun().Encode() + "\n", false); !written) {
    return Failure{LockError::kLockFailed, written.failure().reason};
  }
  return lock;
}

}  // namespace

std::string RunOwner::Name() const {
  return PrintableText(program) + " process " + std::to_string(pid);
}

std::string RunOwner::Encode() const {
  return program + " " + std::to_string(pid) + " " + std::to_string(startTime);
}

std::optional<RunOwner> RunOwner::Decode(std::string_view text) {
  // The program's name may hold blanks; the two numbers after it do not.
  const size_t second = text.rfind(' ');
  const size_t first = second == 0 || second == std::string_view::npos
                           ? std::string_view::npos
                           : text.rfind(' ', second - 1);
  if (first == 0 || first == std::string_view::npos) return std::nullopt;
  const auto number = [](std::string_view word) -> std::optional<uint64_t> {
    if (word.empty() || word.size() > 19 || word.find_first_not_of("0123456789") != word.npos) {
      return std::nullopt;
    }
    return std::stoull(std::string(word));
  };
  const std::optional<uint64_t> pid = number(text.substr(first + 1, second - first - 1));
  const std::optional<uint64_t> start = number(text.substr(second + 1));
  if (!pid || !start || *pid == 0 || *pid > 0x7fffffff) return std::nullopt;
  return RunOwner{std::string(text.substr(0, first)), static_cast<pid_t>(*pid), *start};
}

std::string PortFileName(std::string_view port) {
  // The rule for a device path (link/port_names.h, IsDevicePath), spelt out here below the link.
  if (!port.starts_with('/')) return std::string(port);
  std::string name(port.substr(1));
  std::replace_if(
      name.begin(), name.end(), [](char c) { return !PlainInFileName(c); }, '-');
  return name;
}

Result<void, LockError> HoldPortLock(std::string_view port) {
  const std::lock_guard<std::mutex> guard(g_heldPortsMutex);
  auto& held = HeldPorts();
  if (held.find(port) != held.end()) return {};
  Result<LockedFile, LockError> lock = TakePortLock(port);
  if (!lock) return lock.failure();
  held.emplace(std::string(port), std::move(lock.value()));
  return {};
}

Result<std::optional<LockedFile>, LockError> BorrowPortLock(std::string_view port) {
  const std::lock_guard<std::mutex> guard(g_heldPortsMutex);
  if (HeldPorts().find(port) != HeldPorts().end()) return std::optional<LockedFile>{};
  Result<LockedFile, LockError> lock = TakePortLock(port);
  if (!lock) return lock.failure();
  return std::optional<LockedFile>{std::move(lock.value())};
}

std::string PortNotLocked(std::string_view port, const Failure<LockError>& failure) {
  return failure.code == LockError::kLockHeld
             ? std::string(port) + " is " + failure.reason
             : "no lock for " + std::string(port) + " can be taken (" + failure.reason + ")";
}
