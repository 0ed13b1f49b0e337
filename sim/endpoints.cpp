/*
 * Wraps the system calls behind the TCP listener, the pseudo-terminal and the symbolic links. A
 * step that fails puts a message in error and ends its function with an invalid descriptor or
 * false; whatever was opened by then is closed by the UniqueFd that owns it. The link functions
 * work on paths alone and keep nothing between calls.
 */
#include "sim/endpoints.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace sim {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) Reset(other.Release());
  return *this;
}

int UniqueFd::Release() {
  return std::exchange(fd_, -1);
}

void UniqueFd::Reset(int fd) {
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
}

std::string SystemError(const std::string& what) {
  // errno is overwritten by later calls, so this must directly follow the one that failed.
  return what + ": " + std::strerror(errno);
}

bool ValidIpv4(const std::string& address) {
  in_addr parsed{};
  return inet_pton(AF_INET, address.c_str(), &parsed) == 1;
}

// A byte commonly takes ten bits on a serial line, so baud / 10 is a second's worth: 115200 gives
// 11520, while 9600 gives 960 and is raised to 1024. From 327680 baud on, the cap of 32768 holds.
int PrinterReceiveBuffer(int baud) {
  if (baud <= 0) return kPrinterReceiveBuffer;
  // The kernel doubles what it is given and keeps a floor of its own below a few kilobytes.
  return std::clamp(baud / 10, 1024, kPrinterReceiveBuffer);
}

UniqueFd Listen(const std::string& address, uint16_t port, int receiveBuffer, std::string* error) {
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(port);
  if (inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1) {
    *error = "not an IPv4 address: " + address;
    return UniqueFd();
  }
  UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd.valid()) {
    *error = SystemError("socket");
    return fd;
  }
  const int on = 1;
  // Loopback's 64 KiB segments would let the sender's kernel buffer megabytes, so that a printer
  // that stops reading went unnoticed.
  const std::string name = address + ":" + std::to_string(port);
  // Accepted sockets inherit these options, and the receive buffer has to be set before listen to
  // bear on the window scale agreed in the handshake.
  if (setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      setsockopt(fd.get(), IPPROTO_TCP, TCP_MAXSEG, &kPrinterSegment, sizeof kPrinterSegment) !=
          0 ||
      setsockopt(fd.get(), SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer) != 0) {
    *error = SystemError("socket options on " + name);
  } else if (bind(fd.get(), reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0) {
    *error = SystemError("bind " + name);
  } else if (listen(fd.get(), 8) != 0) {
    *error = SystemError("listen on " + name);
  } else {
    return fd;
  }
  return UniqueFd();
}

bool OpenPty(Pty* pty, std::string* error) {
  pty->master.Reset(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!pty->master.valid()) {
    *error = SystemError("posix_openpt");
    return false;
  }
  char name[128];
  // The slave can be opened only after grantpt and unlockpt have succeeded on the master.
  if (grantpt(pty->master.get()) != 0 || unlockpt(pty->master.get()) != 0 ||
      ptsname_r(pty->master.get(), name, sizeof name) != 0) {
    *error = SystemError("pseudo-terminal set-up");
    return false;
  }
  pty->path = name;
  pty->slave.Reset(open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
  termios mode{};
  if (!pty->slave.valid() || tcgetattr(pty->slave.get(), &mode) != 0) {
    *error = SystemError("open " + pty->path);
    return false;
  }
  // Raw mode turns off echo, line editing, newline translation and XON/XOFF handling, so binary
  // data passes unchanged.
  cfmakeraw(&mode);
  const int flags = fcntl(pty->master.get(), F_GETFL);
  if (tcsetattr(pty->slave.get(), TCSANOW, &mode) != 0 || flags < 0 ||
      fcntl(pty->master.get(), F_SETFL, flags | O_NONBLOCK) != 0) {
    *error = SystemError("raw mode on " + pty->path);
    return false;
  }
  return true;
}

bool ReplaceSymlink(const std::string& target, const std::string& link, std::string* error) {
  struct stat existing {};
  // lstat looks at the link itself, so one whose target is gone is still found and replaced.
  if (lstat(link.c_str(), &existing) == 0) {
    if (!S_ISLNK(existing.st_mode)) {
      *error = link + " exists and is not a symbolic link";
      return false;
    }
    if (unlink(link.c_str()) != 0) {
      *error = SystemError("remove " + link);
      return false;
    }
  }
  if (symlink(target.c_str(), link.c_str()) != 0) {
    *error = SystemError("symlink " + link);
    return false;
  }
  return true;
}

void RemoveSymlinkTo(const std::string& target, const std::string& link) {
  char buffer[4096];
  // readlink adds no terminating zero, so the length it returns bounds the string. For a missing
  // path or an ordinary file it returns -1, and nothing is removed.
  const ssize_t n = readlink(link.c_str(), buffer, sizeof buffer);
  if (n >= 0 && std::string(buffer, static_cast<size_t>(n)) == target) unlink(link.c_str());
}

}  // namespace sim
