#pragma once
// Small helpers shared by the drive tests: scratch files and images whose sectors say who they are.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/FileStream.h"
#include "support/TestFolder.h"

inline std::string DriveScratch(const std::string& name) {
  std::filesystem::path dir = ProgramScratchFolder("drive");
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

// An image of `sectors` sectors; sector s starts with s as a little-endian 32-bit value and is
// filled with the byte s & 0xFF after it.
inline std::string WritePatternImage(const std::string& name, uint32_t sectors) {
  std::string path = DriveScratch(name);
  TFileStream f = TFileStream::Create(path);
  std::vector<uint8_t> sec(2048);
  for (uint32_t s = 0; s < sectors; ++s) {
    std::fill(sec.begin(), sec.end(), uint8_t(s));
    StoreLE32(sec.data(), s);
    f.Write(sec.data(), sec.size());
  }
  return path;
}

inline uint32_t SectorTag(const uint8_t* p) {
  return LoadLE32(p);
}
