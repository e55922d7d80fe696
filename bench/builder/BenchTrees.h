#pragma once
// The generated source trees of the build benchmarks, and their clocks.
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

// Sizes cycle through small, odd and large files; `scale` divides them.
inline uint64_t FileSize(int i, int scale) {
  static const uint64_t sizes[] = {0,     1,      700,    2048,    5000,    40000,
                                   65536, 131072, 300001, 1 << 20, 3 << 20, 2500000};
  return sizes[i % 12] / scale;
}

// `files` files of mixed sizes in 40 x 7 folders; made once and kept (marked by a dot-name, which
// neither the image nor cat takes).
inline void MakeTree(const std::filesystem::path& root, int files, int scale) {
  namespace fs = std::filesystem;
  if (fs::exists(root / ".complete")) return;
  fs::remove_all(root);
  std::vector<char> block(1 << 20);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 + 7);
  for (int i = 0; i < files; ++i) {
    const fs::path dir = root / ("dir" + std::to_string(i % 40)) / ("sub" + std::to_string(i % 7));
    fs::create_directories(dir);
    std::ofstream out(dir / ("file_" + std::to_string(i) + ".bin"), std::ios::binary);
    for (uint64_t left = FileSize(i, scale); left > 0;) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(left, block.size()));
      out.write(block.data(), static_cast<std::streamsize>(n));
      left -= n;
    }
  }
  std::ofstream(root / ".complete") << "1";
}

inline double Seconds(const std::chrono::steady_clock::time_point& from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

inline long PeakKiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

}  // namespace bench
