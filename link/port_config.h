// The one rule by which every caller fills a PortConfig from the operator window's state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "link/port_link.h"

inline constexpr int32_t kPrinterTcpPort = 9100;

// "%d.%d.%d.%d" of a 32-bit address, most significant byte first.
std::string FormatIpAddress(uint32_t address);

// "A.B.C.D" with four decimal fields of 0 to 255, no blanks, signs or leading zeros, as the IP
// address control accepts it; nullopt otherwise. The first field is the most significant byte.
std::optional<uint32_t> ParseIpAddress(std::string_view text);

// portName: the port or address the caller opens; portListText: the port list's entry chosen,
// whose kind (PortKindOf) chooses the rest: a serial port takes baud and flowControl, a network
// printer the address ipAddress at port 9100, and a text of no known kind is the USB printer.
PortConfig FillPortConfig(std::string_view portName, std::string_view portListText,
                          uint32_t ipAddress, int32_t baud, int32_t flowControl);
