// The one rule by which every caller fills a PortConfig from the operator window's state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "link/port_link.h"

inline constexpr int32_t kPrinterTcpPort = 9100;

// "%d.%d.%d.%d" of a 32-bit address, most significant byte first.
std::string FormatIpAddress(uint32_t address);

// portName: the caller's port text (m_strPort); portListText: the current text of the port list,
// whose first three letters (any case) choose the kind: COM serial, LPT parallel, TCP the address
// ipAddress at port 9100, anything else USB.
PortConfig FillPortConfig(std::string_view portName, std::string_view portListText,
                          uint32_t ipAddress, int32_t baud, int32_t flowControl);
