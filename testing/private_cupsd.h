// A CUPS daemon of the test's own: its configuration, spool, cache and logs in a private folder,
// listening on a socket file there and nowhere else. While it lives, libcups and the CUPS programs
// the test starts (through CUPS_SERVER) talk to it and to no other spooler.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "testing/scoped_env.h"
#include "testing/temp_dir.h"

namespace testing_support {

class PrivateCupsd {
 public:
  PrivateCupsd();
  ~PrivateCupsd();  // stops the daemon by its process id and waits for it
  PrivateCupsd(const PrivateCupsd&) = delete;
  PrivateCupsd& operator=(const PrivateCupsd&) = delete;

  // Whether the daemon answers on its socket.
  bool started() const { return started_; }
  const std::string& socketPath() const { return socket_; }
  // Its error log, for the output of a failed test.
  std::string Log() const;

  // Adds an enabled raw queue with lpadmin, as an administrator would; false when refused.
  bool AddQueue(const std::string& name, const std::string& deviceUri);
  // The queue's device URI and printer-state as libcups lists them; nullopt without such a queue.
  struct QueueInfo {
    std::string deviceUri;
    int state = 0;  // 3 idle, 4 processing, 5 stopped
  };
  std::optional<QueueInfo> Queue(const std::string& name) const;

 private:
  TempDir dir_;
  std::string socket_;
  std::optional<ScopedEnv> server_;
  pid_t pid_ = -1;
  bool started_ = false;
};

}  // namespace testing_support
