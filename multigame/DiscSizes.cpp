/*
 * Keeps one table of disc sizes and searches it in order, by exact text or by megabytes. Table
 * positions are the list indexes, so moving an entry changes what DiscSizeIndexOf returns.
 */
#include "multigame/DiscSizes.h"

namespace uMultigame {

const std::vector<TDiscSize>& DiscSizes() {
  // Built on the first call and kept, so the returned reference stays valid for later callers.
  static const std::vector<TDiscSize> sizes = {
      {"4300 mb DVD-R(W)", 4300}, {"4400 mb DVD-R(W)", 4400}, {"4500 mb DVD-R(W)", 4500},
      {"5000 mb DVD-R(W)", 5000}, {"5500 mb DVD-R(W)", 5500}, {"6000 mb DVD-R(W)", 6000},
      {"6500 mb DVD-R(W)", 6500}, {"7000 mb DVD-R(W)", 7000}, {"7500 mb DVD-R(W)", 7500},
      {"8000 mb DVD-R(W)", 8000}, {"8500 mb DVD-R(W)", 8500}, {"9000 mb DVD-R(W)", 9000},
      {"650 mb CD-R(W)", 650},    {"700 mb CD-R(W)", 700},    {"800 mb CD-R(W)", 800}};
  return sizes;
}

int DiscSizeMBOf(std::string_view entry) {
  for (const TDiscSize& s : DiscSizes())
    if (entry == s.Text) return s.MB;
  return 0;
}

int DiscSizeIndexOf(int64_t sizeMB) {
  const auto& sizes = DiscSizes();
  for (size_t i = 0; i < sizes.size(); ++i)
    if (sizes[i].MB == sizeMB) return static_cast<int>(i);
  return -1;
}

}  // namespace uMultigame
