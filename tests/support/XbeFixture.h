#pragma once
// Small game executables for the tests: "XBEH", the base address 0x10000, the certificate at a file
// offset holding the title in UTF-16LE (at most 40 units), and optional entry point and thunk values.
#include <cstdint>
#include <cstring>
#include <string>

struct TTestXbe {
  std::u16string Title;
  size_t Size = 0x1000;
  uint32_t CertOffset = 0x180;
  uint32_t HeaderSize = 0;        // 0: Size
  uint32_t Entry = 0, Thunk = 0;  // 0: left as zeros
};

inline constexpr uint32_t kTestXbeBase = 0x10000;

inline std::string MakeTestXbe(const TTestXbe& x) {
  std::string b(x.Size, '\0');
  const auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char(uint8_t(v >> (8 * i)));
  };
  std::memcpy(b.data(), "XBEH", 4);
  put32(0x104, kTestXbeBase);
  put32(0x108, x.HeaderSize ? x.HeaderSize : uint32_t(x.Size));
  put32(0x118, kTestXbeBase + x.CertOffset);
  if (x.Entry) put32(0x128, x.Entry);
  if (x.Thunk) put32(0x158, x.Thunk);
  for (size_t i = 0; i < x.Title.size() && i < 40; ++i) {
    b[x.CertOffset + 0x0C + 2 * i] = char(x.Title[i] & 0xFF);
    b[x.CertOffset + 0x0C + 2 * i + 1] = char(x.Title[i] >> 8);
  }
  return b;
}
