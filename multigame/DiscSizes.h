#pragma once
// The disc sizes a multigame project can be planned for: the entries of the disc-size lists (the
// multigame tabs' and the preferences window's), in list order.
#include <cstdint>
#include <string_view>
#include <vector>

namespace uMultigame {

struct TDiscSize {
  const char* Text;  // the list entry, also the form the settings store
  int MB;
};

const std::vector<TDiscSize>& DiscSizes();
// The megabytes of a list entry; 0 for a text that is none of them.
int DiscSizeMBOf(std::string_view entry);
// The list index of the size of that many megabytes; -1 when no entry has it.
int DiscSizeIndexOf(int64_t sizeMB);

}  // namespace uMultigame
