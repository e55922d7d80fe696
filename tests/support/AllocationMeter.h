#pragma once
// Bytes the program holds on the heap and the most it held since the last reset, for tests that
// check how much memory a piece of work needs at its peak. A program that uses it links
// AllocationMeter.cpp, which replaces the global operator new and delete.
#include <cstddef>

namespace allocation_meter {

std::size_t Live();
std::size_t Peak();
// Starts a new peak at what is held now.
void ResetPeak();

}  // namespace allocation_meter
