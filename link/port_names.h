// The names of the ports, in one place: the port list the window and the command line offer, the
// entry a typed name stands for, and the print system's spelling of a port ("COM3:").
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The port list's entries, in list order: the serial ports first, then the parallel ports, the
// USB printer and the network printer.
inline constexpr std::array<std::string_view, 14> kPortItems{
    "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT1", "LPT2", "LPT3", "USB",  "TCP/IP"};
// Places in kPortItems that decide what a port needs: the serial ports come first.
inline constexpr int kLastSerialPortIndex = 8;
inline constexpr int kUsbPortIndex = 12;
inline constexpr int kTcpPortIndex = 13;
// The serial ports a name may number, as the system numbers them: COM1 to COM256. The list holds
// the first nine; the machine's others (a USB serial adapter is usually COM10 or above) join them.
inline constexpr int kMostSerialPorts = 256;
// The entries the code names on its own: the USB printer and the network printer.
inline constexpr std::string_view kUsbPortItem = kPortItems[kUsbPortIndex];
inline constexpr std::string_view kTcpPortItem = kPortItems[kTcpPortIndex];

// The baud list's and the flow control list's entries, in list order.
inline constexpr std::array<std::string_view, 5> kBaudItems{"9600", "19200", "38400", "57600",
                                                            "115200"};
inline constexpr std::array<std::string_view, 3> kFlowItems{"NONE", "DTR/DSR", "XON/OFF"};
// The entries selected at start: 115200 baud, "DTR/DSR" (the port list starts at kUsbPortIndex).
inline constexpr int kDefaultBaudIndex = 4;
inline constexpr int kDefaultFlowIndex = 1;

// The entry of the port list that name spells, in any case ("com1" is "COM1"); nullopt for a name
// that is not in the list.
std::optional<std::string_view> PortItemNamed(std::string_view name);

// What a technician's name for a port names, spelt as the list spells it: an entry of the list in
// any case, or any other serial port the system may number ("com12" is "COM12", up to COM256; no
// leading zero); nullopt for any other text.
std::optional<std::string> PortNamed(std::string_view name);

// A serial device named by its path, as a technician names a USB serial adapter on Linux
// ("/dev/ttyUSB0", "/dev/serial/by-id/..."): a name that starts with '/'. It is a serial port.
bool IsDevicePath(std::string_view name);

// The port list's entries, in list order: kPortItems, with moreSerial (the machine's serial ports
// past COM9, in order) after COM9.
std::vector<std::string> PortListItems(std::span<const std::string> moreSerial);

// "COM3" of the print system's "COM3:", as a technician names the port; a name without the colon
// is returned as it is.
std::string PortNameOf(std::string_view winPort);

enum class PortKind : int32_t { Serial = 0, Parallel = 1, Usb = 2, Tcp = 3 };

// The one rule for what a port name names: its first three letters, in any case, "COM" a serial
// port, "LPT" a parallel port, "USB" the USB printer, "TCP" (the list's "TCP/IP") a network
// printer; a device path (IsDevicePath) a serial port; nullopt for any other text, such as the IP
// address a job passes in place of a list entry, or no text at all. Each caller says what such
// other text stands for.
std::optional<PortKind> PortKindOf(std::string_view name);
