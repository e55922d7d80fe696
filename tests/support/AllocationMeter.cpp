// The global allocation functions, counting the bytes held. Each block carries its size in front.
#include "support/AllocationMeter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> gLive{0};
std::atomic<std::size_t> gPeak{0};
// The header is as large as the strictest basic alignment, not just a size_t, so the address
// behind it stays as well aligned as malloc's own.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* Take(std::size_t n) {
  auto* block = static_cast<unsigned char*>(std::malloc(n + kHeader));
  if (!block) throw std::bad_alloc();
  *reinterpret_cast<std::size_t*>(block) = n;
  // fetch_add returns the value before the addition, hence the second n. The header itself is not
  // counted.
  const std::size_t live = gLive.fetch_add(n) + n;
  std::size_t peak = gPeak.load();
  // A failed exchange reloads peak, so the loop ends once this thread has stored its total or
  // another has stored one at least as high.
  while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {}
  return block + kHeader;
}

void Give(void* p) {
  if (!p) return;
  auto* block = static_cast<unsigned char*>(p) - kHeader;
  gLive.fetch_sub(*reinterpret_cast<std::size_t*>(block));
  std::free(block);
}

}  // namespace

namespace allocation_meter {

std::size_t Live() {
  return gLive.load();
}
std::size_t Peak() {
  return gPeak.load();
}
void ResetPeak() {
  gPeak.store(gLive.load());
}

}  // namespace allocation_meter

void* operator new(std::size_t n) {
  return Take(n);
}
void* operator new[](std::size_t n) {
  return Take(n);
}
// The nothrow form must report failure as null, so the bad_alloc from Take is caught here.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return Take(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return Take(n);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept {
  Give(p);
}
void operator delete[](void* p) noexcept {
  Give(p);
}
// The size passed in is not needed, since Give reads it from the header.
void operator delete(void* p, std::size_t) noexcept {
  Give(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  Give(p);
}
