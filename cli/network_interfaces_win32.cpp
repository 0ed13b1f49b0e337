/*
 * Lists the IPv4 addresses of the adapters that are up, from GetAdaptersAddresses. The call fills
 * one buffer with linked structures, so the buffer has to outlive both loops over adapters and
 * their addresses.
 */
#include "cli/network_interfaces.h"

#include <winsock2.h>

#include "util/win32.h"
// after winsock2.h, which it needs
#include <iphlpapi.h>

#include <string>

namespace {

// The adapter's name as the network settings show it ("Ethernet"), in UTF-8.
std::string FriendlyName(const wchar_t* name) {
  // With -1 for the length the size counts the ending NUL: "Ethernet" gives 9, an empty name 1 and
  // a failure 0.
  const int size = WideCharToMultiByte(CP_UTF8, 0, name, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string text(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, name, -1, text.data(), size, nullptr, nullptr);
  text.pop_back();  // its NUL
  return text;
}

}  // namespace

std::vector<InterfaceAddress> InterfaceAddresses() {
  std::vector<InterfaceAddress> found;
  constexpr ULONG kFlags =
      GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
  // Asked for its size, the list may grow before it is fetched: ask again then.
  ULONG size = 16 * 1024;
  std::vector<unsigned char> buffer;
  ULONG result = ERROR_BUFFER_OVERFLOW;
  // When the buffer is too small the call writes the size it needs into size, and the next turn
  // grows the buffer to it. After three such tries the result is an empty list.
  for (int attempt = 0; attempt < 3 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
    buffer.resize(size);
    result = GetAdaptersAddresses(AF_INET, kFlags, nullptr,
                                  reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
  }
  if (result != NO_ERROR) return found;
  for (const IP_ADAPTER_ADDRESSES* adapter =
           reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data());
       adapter != nullptr; adapter = adapter->Next) {
    if (adapter->OperStatus != IfOperStatusUp) continue;
    for (const IP_ADAPTER_UNICAST_ADDRESS* unicast = adapter->FirstUnicastAddress;
         unicast != nullptr; unicast = unicast->Next) {
      const SOCKADDR* address = unicast->Address.lpSockaddr;
      if (address == nullptr || address->sa_family != AF_INET) continue;
      const auto* inet = reinterpret_cast<const sockaddr_in*>(address);
      found.push_back({FriendlyName(adapter->FriendlyName), ntohl(inet->sin_addr.s_addr),
                       static_cast<int>(unicast->OnLinkPrefixLength)});
    }
  }
  return found;
}
