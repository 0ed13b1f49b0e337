// Serial lines through termios.
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>

#include "link/fd_channel_posix.h"

namespace {

constexpr cc_t kXon = 0x11;
constexpr cc_t kXoff = 0x13;

std::optional<speed_t> SpeedFor(int32_t baud) {
  switch (baud) {
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    case 230400:
      return B230400;
    default:
      return std::nullopt;
  }
}

class SerialChannel : public FdChannel {
 public:
  SerialChannel(int fd, int32_t baud) : FdChannel(fd, Kind::Device), baud_(baud) {}

  // Bytes the link already counted as written may still wait in the driver. Let them go out, but
  // no longer than a write would have been allowed, then drop the rest: closing a line that the
  // printer holds with XOFF would otherwise wait for the driver's own closing delay.
  ~SerialChannel() override {
    int queued = 0;
    if (ioctl(fd(), TIOCOUTQ, &queued) == 0 && queued > 0) {
      const auto lineTime = std::chrono::milliseconds(queued * 10LL * 1000 / baud_);
      const Deadline deadline = LinkClock::now() + std::chrono::milliseconds(5000) + lineTime;
      while (ioctl(fd(), TIOCOUTQ, &queued) == 0 && queued > 0 && LinkClock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      // Only what the line could not send in time is dropped. A pseudo-terminal reports nothing
      // queued and must not be flushed: that would throw away what its reader has not read yet.
      if (queued > 0) tcflush(fd(), TCOFLUSH);
    }
    ioctl(fd(), TIOCNXCL);
  }

  void Purge() override { tcflush(fd(), TCIOFLUSH); }

 private:
  int32_t baud_;
};

// 8N1 at the given speed, raw bytes both ways; only the flow control is the caller's choice.
void ProgramLine(termios& tio, speed_t speed, int32_t flowControl) {
  cfmakeraw(&tio);
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  tio.c_cflag |= CS8 | CREAD | CLOCAL;
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  // Reads return at once with what is there; the link's own read window does the waiting.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (flowControl == 1) {
    // Output pauses while the printer has sent XOFF; the tool never throttles the printer.
    tio.c_iflag |= IXON;
    tio.c_cc[VSTART] = kXon;
    tio.c_cc[VSTOP] = kXoff;
  } else if (flowControl == 2) {
    tio.c_cflag |= CRTSCTS;
  }
  cfsetispeed(&tio, speed);
  cfsetospeed(&tio, speed);
}

OpenOutcome Fail(const std::string& device, int fd, int error) {
  OpenOutcome out;
  out.why = DescribeOpenError(device, error);
  if (fd >= 0) {
    ioctl(fd, TIOCNXCL);
    close(fd);
  }
  return out;
}

}  // namespace

OpenOutcome OpenSerialChannel(const std::string& device, int32_t baud, int32_t flowControl) {
  OpenOutcome out;
  const std::optional<speed_t> speed = SpeedFor(baud);
  if (!speed) {
    out.why = {device, "unsupported baud rate " + std::to_string(baud), ""};
    return out;
  }
  const int fd = OpenDeviceExclusive(device, out.why);
  if (fd < 0) return out;

  termios tio{};
  if (tcgetattr(fd, &tio) != 0) {
    out = Fail(device, fd, errno);
    out.why.reason = "not a serial line (" + out.why.reason + ")";
    return out;
  }
  // Keeps other programs from opening the line while the tool uses it; the lock taken above
  // only binds programs that lock too.
  ioctl(fd, TIOCEXCL);
  tcflush(fd, TCIOFLUSH);
  ProgramLine(tio, *speed, flowControl);
  if (tcsetattr(fd, TCSANOW, &tio) != 0) return Fail(device, fd, errno);
  // A line that a printer left paused with XOFF in an earlier session starts out running.
  tcflow(fd, TCOON);
  if (flowControl != 2) {
    // DTR and RTS stay low unless they carry the handshake. Lines without modem signals (a
    // pseudo-terminal, some adapters) refuse this, which changes nothing for them.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIC, &lines);
  }
  out.channel = std::make_unique<SerialChannel>(fd, baud);
  return out;
}
