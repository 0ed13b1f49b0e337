// The IPv4 addresses of this machine's interfaces that are up, for a scan without ranges.
#pragma once

#include <vector>

#include "printer/scan.h"

// In the system's order; none when the system will not list them.
std::vector<InterfaceAddress> InterfaceAddresses();
