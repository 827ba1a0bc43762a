// Counts every heap allocation made while counting is on, on any thread: operator new in all
// its forms, and malloc and its kin (through the sanitizer's allocator hooks in sanitized
// builds, by replacing them in plain ones).
#pragma once

#include <cstddef>

namespace tarvesk::alloc {

void StartCounting();
// Stops counting and gives the number of allocations since StartCounting.
std::size_t StopCounting();
// Whether malloc is counted too in this build, or only operator new.
bool CountsMalloc();

}  // namespace tarvesk::alloc
