#include "util/spawn.h"

#include "util/win32.h"

#include <algorithm>
#include <cstdint>
#include <thread>
#include <utility>

#include "util/wide_text_win32.h"

namespace {

// One argument as the C runtime's start-up code splits a command line: within quotes, a run of
// backslashes is literal unless a quote follows it, when each backslash is doubled and the quote
// escaped; a run at the end is doubled before the closing quote.
std::wstring QuotedArgument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
    return argument;
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

std::wstring CommandLine(const std::vector<std::string>& argv) {
  std::wstring line;
  for (const std::string& argument : argv) {
    if (!line.empty()) line += L' ';
    line += QuotedArgument(WideText(argument));
  }
  return line;
}

// "NAME=value\0...\0\0", as CreateProcessW takes a whole environment.
std::wstring EnvironmentBlock(const std::vector<std::string>& environment) {
  std::wstring block;
  for (const std::string& entry : environment) {
    block += WideText(entry);
    block += L'\0';
  }
  if (block.empty()) block += L'\0';
  return block + L'\0';
}

void ClosePipe(void*& pipe) {
  if (pipe != nullptr) CloseHandle(pipe);
  pipe = nullptr;
}

// Appends what the pipe holds now, up to a buffer's worth. false when it had nothing; a pipe at
// its end (or broken) is closed, which counts as news.
bool ReadReady(void*& pipe, std::string& into) {
  if (pipe == nullptr) return false;
  DWORD ready = 0;
  if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &ready, nullptr)) {
    ClosePipe(pipe);
    return true;
  }
  if (ready == 0) return false;
  char buffer[4096];
  DWORD got = 0;
  if (!ReadFile(pipe, buffer, std::min<DWORD>(ready, sizeof buffer), &got, nullptr)) {
    ClosePipe(pipe);
    return true;
  }
  into.append(buffer, got);
  return true;
}

// The handles a child is given, each inheritable; they are closed here whatever happens.
struct ChildEnds {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE out = nullptr;
  HANDLE err = nullptr;
  ~ChildEnds() {
    if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
    if (out != nullptr) CloseHandle(out);
    if (err != nullptr) CloseHandle(err);
  }
};

// A pipe whose write end, alone, the child inherits.
bool MakePipe(HANDLE& readEnd, HANDLE& writeEnd) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  if (!CreatePipe(&readEnd, &writeEnd, &inherited, 0)) return false;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  return true;
}

}  // namespace

Result<SpawnedProcess, SpawnError> SpawnedProcess::Start(
    const std::string& program, const std::vector<std::string>& argv,
    const std::vector<std::string>& environment, const std::string& stdinPath) {
  const auto failed = [] {
    return Failure{SpawnError::kNotStarted, WindowsErrorText(GetLastError())};
  };
  SpawnedProcess child;
  ChildEnds ends;
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  ends.input = CreateFileW(WideText(stdinPath).c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (ends.input == INVALID_HANDLE_VALUE) return failed();
  if (!MakePipe(child.outPipe_, ends.out) || !MakePipe(child.errPipe_, ends.err)) return failed();

  // Only the three ends are inherited, though another thread may be making handles meanwhile.
  HANDLE inheritedHandles[] = {ends.input, ends.out, ends.err};
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> storage(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return failed();
  const bool listed =
      UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inheritedHandles,
                                sizeof inheritedHandles, nullptr, nullptr);
  STARTUPINFOEXW start{};
  start.StartupInfo.cb = sizeof start;
  start.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  start.StartupInfo.hStdInput = ends.input;
  start.StartupInfo.hStdOutput = ends.out;
  start.StartupInfo.hStdError = ends.err;
  start.lpAttributeList = attributes;
  std::wstring commandLine = CommandLine(argv);
  std::wstring block = EnvironmentBlock(environment);
  PROCESS_INFORMATION started{};
  const bool ran =
      listed &&
      CreateProcessW(
          WideText(program).c_str(), commandLine.data(), nullptr, nullptr, TRUE,
          EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT | CREATE_NEW_PROCESS_GROUP,
          block.data(), nullptr, &start.StartupInfo, &started);
  const DWORD error = GetLastError();
  DeleteProcThreadAttributeList(attributes);
  if (!ran) return Failure{SpawnError::kNotStarted, WindowsErrorText(error)};
  CloseHandle(started.hThread);
  child.process_ = started.hProcess;
  child.pid_ = static_cast<pid_t>(started.dwProcessId);
  return child;
}

SpawnedProcess::SpawnedProcess(SpawnedProcess&& other) noexcept
    : process_(std::exchange(other.process_, nullptr)),
      pid_(std::exchange(other.pid_, -1)),
      outPipe_(std::exchange(other.outPipe_, nullptr)),
      errPipe_(std::exchange(other.errPipe_, nullptr)),
      out_(std::move(other.out_)),
      err_(std::move(other.err_)) {}

SpawnedProcess& SpawnedProcess::operator=(SpawnedProcess&& other) noexcept {
  if (this != &other) {
    Close();
    process_ = std::exchange(other.process_, nullptr);
    pid_ = std::exchange(other.pid_, -1);
    outPipe_ = std::exchange(other.outPipe_, nullptr);
    errPipe_ = std::exchange(other.errPipe_, nullptr);
    out_ = std::move(other.out_);
    err_ = std::move(other.err_);
  }
  return *this;
}

SpawnedProcess::~SpawnedProcess() {
  Close();
}

void SpawnedProcess::Close() {
  if (process_ != nullptr) {
    TerminateProcess(process_, 1);
    Wait();
  }
  ClosePipe(outPipe_);
  ClosePipe(errPipe_);
}

void SpawnedProcess::Signal(int) const {
  // Never TerminateProcess: a child cut off in a transfer leaves its printer unusable. One that
  // cannot be told runs to its end, as it would have without the interrupt.
  if (process_ != nullptr) GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, static_cast<DWORD>(pid_));
}

std::optional<int> SpawnedProcess::Wait(Clock::time_point deadline) {
  if (process_ == nullptr) return std::nullopt;
  for (;;) {
    DWORD milliseconds = INFINITE;
    if (deadline != Clock::time_point::max()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      milliseconds = static_cast<DWORD>(std::clamp<int64_t>(left.count(), 0, INFINITE - 1));
    }
    const DWORD waited = WaitForSingleObject(process_, milliseconds);
    if (waited == WAIT_TIMEOUT) {
      if (Clock::now() >= deadline) return std::nullopt;
      continue;  // a deadline past what one wait takes
    }
    DWORD code = 0;
    const bool known = waited == WAIT_OBJECT_0 && GetExitCodeProcess(process_, &code);
    CloseHandle(process_);
    process_ = nullptr;
    pid_ = -1;
    if (!known) return std::nullopt;
    return static_cast<int>(code);
  }
}

bool ReadOutputs(std::span<SpawnedProcess* const> processes,
                 SpawnedProcess::Clock::time_point deadline) {
  // Anonymous pipes cannot be waited on: each is looked at, soon again at first, then every 10 ms.
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    bool news = false;
    for (SpawnedProcess* process : processes) {
      news |= ReadReady(process->outPipe_, process->out_);
      news |= ReadReady(process->errPipe_, process->err_);
    }
    if (news) return true;
    const auto now = SpawnedProcess::Clock::now();
    if (now >= deadline) return false;
    std::this_thread::sleep_for(std::min<SpawnedProcess::Clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(10));
  }
}

int ExitStatusOf(int waitStatus) {
  return waitStatus;
}

std::vector<std::string> CurrentEnvironment() {
  std::vector<std::string> entries;
  wchar_t* const block = GetEnvironmentStringsW();
  if (block == nullptr) return entries;
  for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1)
    entries.push_back(Utf8Text(entry));
  FreeEnvironmentStringsW(block);
  return entries;
}
