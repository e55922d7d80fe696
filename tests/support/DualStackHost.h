#pragma once
// A host name that names both loopback addresses, IPv6 first, as "localhost" does on Debian, for
// machines whose own resolver gives only one of them. Installed for the object's life.
#include <netdb.h>

#include <cstring>
#include <string>

#include "platform/TcpStream.h"

class TDualStackHost {
 public:
  static constexpr const char* kName = "dual-stack.test";

  TDualStackHost() { SetHostLookup(&Lookup); }
  ~TDualStackHost() { SetHostLookup(nullptr); }
  TDualStackHost(const TDualStackHost&) = delete;
  TDualStackHost& operator=(const TDualStackHost&) = delete;

 private:
  // The system's answers for "::1" and "127.0.0.1", chained; freeaddrinfo frees such a chain.
  static int Lookup(const char* host, const char* service, const addrinfo* hints, addrinfo** res) {
    if (!host || std::strcmp(host, kName) != 0) return ::getaddrinfo(host, service, hints, res);
    addrinfo numeric = *hints;
    numeric.ai_flags |= AI_NUMERICHOST;
    numeric.ai_family = AF_UNSPEC;
    addrinfo *six = nullptr, *four = nullptr;
    if (int r = ::getaddrinfo("::1", service, &numeric, &six)) return r;
    if (int r = ::getaddrinfo("127.0.0.1", service, &numeric, &four)) {
      ::freeaddrinfo(six);
      return r;
    }
    addrinfo* last = six;
    while (last->ai_next) last = last->ai_next;
    last->ai_next = four;
    *res = six;
    return 0;
  }
};
