/*
 * Collects the machine's IPv4 addresses as dotted text from two places, the resolver's answer for
 * the host name and the list of network interfaces, and merges them into one list without repeats.
 * The constructor does the asking, so an object is a snapshot; GetAddress only reads the finished
 * list.
 */
#include "core/IPAddrObj.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>
#include <algorithm>

namespace {

std::string Dotted(const sockaddr* sa) {
  char buf[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, buf, sizeof buf);
  return buf;
}

}  // namespace

TLocalIPObj::TLocalIPObj() {
  std::vector<std::string> found;
  char name[256] = {};
  // The buffer is zeroed and its last byte held back, so the name stays terminated even when it is
  // cut short.
  if (::gethostname(name, sizeof name - 1) == 0) {
    HostName = name;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &res) == 0) {
      Valid = true;
      for (const addrinfo* ai = res; ai; ai = ai->ai_next)
        if (ai->ai_family == AF_INET) found.push_back(Dotted(ai->ai_addr));
      ::freeaddrinfo(res);
    }
  }
  // The host name often resolves to a loopback address only; the interfaces know the real ones.
  ifaddrs* ifs = nullptr;
  if (::getifaddrs(&ifs) == 0) {
    Valid = true;
    for (const ifaddrs* i = ifs; i; i = i->ifa_next)
      if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET && (i->ifa_flags & IFF_UP))
        found.push_back(Dotted(i->ifa_addr));
    ::freeifaddrs(ifs);
  }
  Addresses = OrderAddresses(found);
}

std::vector<std::string> TLocalIPObj::OrderAddresses(const std::vector<std::string>& found) {
  std::vector<std::string> out;
  for (const bool loopback : {false, true})
    for (const auto& a : found)
      if ((a.rfind("127.", 0) == 0) == loopback && std::find(out.begin(), out.end(), a) == out.end())
        out.push_back(a);
  return out;
}

std::string TLocalIPObj::GetAddress(int index) const {
  if (index < 0 || size_t(index) >= Addresses.size()) return kNoAddress;
  return Addresses[size_t(index)];
}

std::string GetLocalIP() {
  return TLocalIPObj().FirstAddress();
}
