/*
 * Lists the IPv4 addresses of interfaces that are up, from the linked list getifaddrs allocates,
 * which is freed before returning.
 */
#include "cli/network_interfaces.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <bit>

std::vector<InterfaceAddress> InterfaceAddresses() {
  std::vector<InterfaceAddress> found;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return found;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    // An entry may carry no address at all.
    if (entry->ifa_addr == nullptr || entry->ifa_netmask == nullptr ||
        entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_UP) == 0) {
      continue;
    }
    const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    const auto* mask = reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask);
    found.push_back({entry->ifa_name, ntohl(address->sin_addr.s_addr),
                     std::popcount(ntohl(mask->sin_addr.s_addr))});
  }
  freeifaddrs(list);
  return found;
}
