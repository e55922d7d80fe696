#pragma once
// Every list of the program answers an index it does not hold the same way: the platform's list
// error "List index out of bounds (n)", with the index as it was given.
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/Errors.h"

[[noreturn]] inline void ThrowListIndexError(long long index) {
  throw EZevroError("List index out of bounds (" + std::to_string(index) + ")");
}

// items[index], or the list error.
template <class TItems, class TIndex>
decltype(auto) ListItem(TItems& items, TIndex index) {
  static_assert(std::is_integral_v<TIndex>);
  if constexpr (std::is_signed_v<TIndex>) {
    if (index < 0) ThrowListIndexError(static_cast<long long>(index));
  }
  if (static_cast<unsigned long long>(index) >= items.size())
    ThrowListIndexError(static_cast<long long>(index));
  return items[static_cast<std::size_t>(index)];
}
