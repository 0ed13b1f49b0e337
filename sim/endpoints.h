// The operating system's side of the simulator: file descriptors, the TCP listener and the
// pseudo-terminal.
#pragma once

#include <cstdint>
#include <string>

namespace sim {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int Release();
  void Reset(int fd = -1);

 private:
  int fd_ = -1;
};

// "what failed: the system's reason".
std::string SystemError(const std::string& what);

// Checks that address is a dotted IPv4 address.
bool ValidIpv4(const std::string& address);

// A printer's small receive buffer: what a sender sees acknowledged is then what the printer has
// nearly read, so a printer that hangs up mid-image is seen as one by the sender.
inline constexpr int kPrinterReceiveBuffer = 32 * 1024;

// The receive buffer of a printer that stores at baud (0: at network speed): about a second of its
// line, within the printer's buffer. The kernel frees a received buffer only once all of it has
// been read, and on loopback it merges what arrives into buffers as large as the receive buffer
// allows; a slow reader then acknowledges nothing for as long as one takes to read, which at 9600
// baud and a full printer's buffer is over half a minute, where a printer on Ethernet, whose
// buffers hold a segment each, acknowledges steadily.
int PrinterReceiveBuffer(int baud);

// The segment size of a printer on Ethernet.
inline constexpr int kPrinterSegment = 1460;

// A non-blocking TCP socket listening on address:port with a printer's segment size and
// receiveBuffer, and with SO_REUSEADDR so that a test can bind again at once while the previous
// run's connections linger in TIME_WAIT.
UniqueFd Listen(const std::string& address, uint16_t port, int receiveBuffer, std::string* error);

struct Pty {
  UniqueFd master;  // non-blocking
  UniqueFd slave;   // raw mode
  std::string path;
};

// A new pseudo-terminal whose slave the caller keeps open: while one slave descriptor stays
// open, a program opening and closing the slave never makes the master see a hang-up, and the
// raw mode it is left in survives between those opens.
bool OpenPty(Pty* pty, std::string* error);

// Makes link a symbolic link to target, replacing an older symbolic link but nothing else.
bool ReplaceSymlink(const std::string& target, const std::string& link, std::string* error);

// Removes link if it still points to target.
void RemoveSymlinkTo(const std::string& target, const std::string& link);

}  // namespace sim
