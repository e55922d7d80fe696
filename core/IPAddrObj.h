#pragma once
// The local host's IPv4 addresses, addresses of real interfaces before loopback ones.
#include <string>
#include <vector>

class TLocalIPObj {
 public:
  TLocalIPObj();

  // The address at index, or "000.000.000.000" when there is none.
  std::string GetAddress(int index) const;
  std::string FirstAddress() const { return GetAddress(0); }

  std::vector<std::string> Addresses;
  std::string HostName;
  bool Valid = false;  // the host's name and addresses could be asked

  // Puts non-loopback addresses first, keeping the order within each group, and drops repeats.
  static std::vector<std::string> OrderAddresses(const std::vector<std::string>& found);
};

inline constexpr const char* kNoAddress = "000.000.000.000";

// The first local address, or "000.000.000.000".
std::string GetLocalIP();
