// Serial lines through the communication-device calls.
#include "link/handle_channel_win32.h"

namespace {

constexpr char kXon = 0x11;
constexpr char kXoff = 0x13;
// Bytes free (XON) or queued (XOFF) in the driver's input queue at which it would signal the
// printer; kept as the system programs them although the tool never throttles the printer.
constexpr WORD kFlowLimit = 10;
constexpr DWORD kQueueSize = 1024;

bool IsSupportedBaud(int32_t baud) {
  switch (baud) {
    case 2400:
    case 4800:
    case 9600:
    case 19200:
    case 38400:
    case 57600:
    case 115200:
    case 230400:
      return true;
    default:
      return false;
  }
}

// 8N1 at baud, raw bytes both ways; only the flow control is the caller's choice. What else the
// driver reported stays as it was.
void ProgramLine(DCB& dcb, int32_t baud, int32_t flowControl) {
  dcb.BaudRate = static_cast<DWORD>(baud);
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  dcb.fBinary = TRUE;
  dcb.fParity = TRUE;
  dcb.fOutxCtsFlow = FALSE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fDtrControl = DTR_CONTROL_DISABLE;
  dcb.fDsrSensitivity = FALSE;
  dcb.fTXContinueOnXoff = FALSE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.fErrorChar = FALSE;
  dcb.fNull = FALSE;
  dcb.fRtsControl = RTS_CONTROL_DISABLE;
  dcb.fAbortOnError = FALSE;
  if (flowControl == 1) {
    // Output pauses while the printer has sent XOFF.
    dcb.fOutX = TRUE;
    dcb.XonChar = kXon;
    dcb.XoffChar = kXoff;
    dcb.XonLim = kFlowLimit;
    dcb.XoffLim = kFlowLimit;
  } else if (flowControl == 2) {
    dcb.fOutxCtsFlow = TRUE;
    dcb.fOutxDsrFlow = TRUE;
    dcb.fDtrControl = DTR_CONTROL_HANDSHAKE;
    dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
  }
}

// Reads return at once with what is there (the link's read window does the waiting); a piece of n
// bytes may take the link's serial write time-out.
COMMTIMEOUTS LineTimeouts(int32_t baud) {
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = MAXDWORD;
  timeouts.WriteTotalTimeoutMultiplier =
      static_cast<DWORD>(SerialWriteTimeout(baud, 1, std::chrono::milliseconds(0)).count());
  timeouts.WriteTotalTimeoutConstant = static_cast<DWORD>(LinkTimings{}.pieceWrite.count());
  return timeouts;
}

OpenOutcome Fail(const std::string& device, HANDLE handle, DWORD error) {
  OpenOutcome out;
  out.why = DescribeOpenError(device, error);
  CloseHandle(handle);
  return out;
}

}  // namespace

OpenOutcome OpenSerialChannel(const std::string& device, int32_t baud, int32_t flowControl) {
  OpenOutcome out;
  if (!IsSupportedBaud(baud)) {
    out.why = {device, "unsupported baud rate " + std::to_string(baud), ""};
    return out;
  }
  const HANDLE handle = OpenDeviceExclusive(device, out.why);
  if (handle == INVALID_HANDLE_VALUE) return out;

  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!GetCommState(handle, &dcb)) {
    out = Fail(device, handle, GetLastError());
    out.why.reason = "not a serial line (" + out.why.reason + ")";
    return out;
  }
  // The queue sizes are a request the driver may round or ignore, and purging what an earlier
  // program left is worth trying but nothing to fail on.
  SetupComm(handle, kQueueSize, kQueueSize);
  PurgeComm(handle, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
  COMMTIMEOUTS timeouts = LineTimeouts(baud);
  if (!SetCommTimeouts(handle, &timeouts)) return Fail(device, handle, GetLastError());
  ProgramLine(dcb, baud, flowControl);
  if (!SetCommState(handle, &dcb)) return Fail(device, handle, GetLastError());
  out.channel = std::make_unique<HandleChannel>(handle, HandleChannel::Kind::Comm);
  return out;
}
