/*
 * Runs a cupsd for the lifetime of one object. The constructor writes the configuration, spawns
 * the daemon, points libcups at its socket through CUPS_SERVER and then polls until a connection
 * succeeds, so started() has its final value once construction ends. AddQueue goes through the
 * lpadmin program, while Queue asks libcups in this process. The destructor stops the daemon
 * before the environment is put back and the folder goes.
 */
#include "testing/private_cupsd.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "testing/child_process.h"

namespace testing_support {

namespace {

// The temporary stream closes at the end of the statement, so the text is out of its buffer before
// cupsd is spawned.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path) << text;
}

// Only connects, for at most 1000 ms, and hangs up again without sending a request.
bool Answers(const std::string& socket) {
  http_t* http =
      httpConnect2(socket.c_str(), 0, nullptr, AF_LOCAL, HTTP_ENCRYPTION_NEVER, 1, 1000, nullptr);
  if (http == nullptr) return false;
  httpClose(http);
  return true;
}

}  // namespace

PrivateCupsd::PrivateCupsd() : socket_(dir_ / "cups.sock") {
  for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log"}) {
    std::filesystem::create_directories(dir_ / sub);
  }
  // FileDevice lets a queue print to file:/dev/null, where the tool parks queues.
  WriteFile(dir_ / "cups-files.conf",
            "ServerRoot " + dir_.path() + "\nRequestRoot " + (dir_ / "spool") + "\nTempDir " +
                (dir_ / "spool/tmp") + "\nCacheDir " + (dir_ / "cache") + "\nStateDir " +
                (dir_ / "state") + "\nErrorLog " + (dir_ / "log/error") + "\nAccessLog " +
                (dir_ / "log/access") + "\nPageLog " + (dir_ / "log/page") + "\nFileDevice Yes\n");
  // Only the socket file: no network port, no browsing. Anyone who can reach the socket may
  // administer, which is this test alone.
  WriteFile(dir_ / "cupsd.conf", "Listen " + socket_ +
                                     "\nBrowsing No\nLogLevel debug\nDefaultPolicy open\n"
                                     "<Policy open>\n  <Limit All>\n    Order deny,allow\n"
                                     "  </Limit>\n</Policy>\n");
  const std::string conf = dir_ / "cupsd.conf";
  const std::string files = dir_ / "cups-files.conf";
  std::vector<std::string> words{"/usr/sbin/cupsd", "-f", "-c", conf, "-s", files};
  // argv points into the strings of words, so words must not change until the spawn is done.
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  const std::string output = dir_ / "log/output";
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The actions run in the order they were added: stdout is already the log file here, so stderr
  // joins it there.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  if (pid_ <= 0) return;

  // Set only after a successful spawn; a failed one returns above with the environment untouched.
  server_.emplace("CUPS_SERVER", socket_.c_str());
  cupsSetServer(nullptr);  // libcups reads CUPS_SERVER again
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!started_ && std::chrono::steady_clock::now() < deadline) {
    // A daemon that exits early, say over its configuration, ends the wait at once. This call has
    // reaped it, so pid_ is cleared to keep the destructor from signalling a process id that may
    // by then belong to another process.
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    started_ = Answers(socket_);
    if (!started_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

PrivateCupsd::~PrivateCupsd() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // Waiting matters because dir_ is removed after this body, when the daemon must no longer be
    // writing there.
    waitpid(pid_, nullptr, 0);
  }
  // The variable has to be restored before libcups is told to read it again.
  server_.reset();
  cupsSetServer(nullptr);
}

std::string PrivateCupsd::Log() const {
  std::ostringstream text;
  for (const char* name : {"log/output", "log/error"}) text << std::ifstream(dir_ / name).rdbuf();
  return text.str();
}

bool PrivateCupsd::AddQueue(const std::string& name, const std::string& deviceUri) {
  // The place of -E counts: after -p it enables the queue and lets it accept jobs, before it would
  // ask for encryption.
  ChildProcess lpadmin({"/usr/sbin/lpadmin", "-p", name, "-v", deviceUri, "-E"});
  return lpadmin.Finish(std::chrono::seconds(20)) == 0;
}

std::optional<PrivateCupsd::QueueInfo> PrivateCupsd::Queue(const std::string& name) const {
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  std::optional<QueueInfo> info;
  if (const cups_dest_t* dest = cupsGetDest(name.c_str(), nullptr, count, dests)) {
    const char* uri = cupsGetOption("device-uri", dest->num_options, dest->options);
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    // Copies the strings, which belong to dests and go with cupsFreeDests. A missing option gives
    // "" or 0.
    info = QueueInfo{uri != nullptr ? uri : "", state != nullptr ? std::atoi(state) : 0};
  }
  cupsFreeDests(count, dests);
  return info;
}

}  // namespace testing_support
