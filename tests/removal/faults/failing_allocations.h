#pragma once

// Allocations that fail on request, as when the address space is used up:
// while armed, every allocation of the process is counted, and from the
// chosen one on (that one alone, or every one after it too) operator new
// throws std::bad_alloc and its nothrow forms return null.

#include <cstddef>

namespace removal_tests::allocations {

// Counts from 1 again and fails none: a clean run tells how many there are.
void countOnly();
// Fails allocation number `allocation` (from 1), and with `andAfter` every
// one after it.
void failAt(std::size_t allocation, bool andAfter);
// Stops counting and failing.
void disarm();
std::size_t counted();
// Whether the chosen allocation came, that is whether one failed.
bool struck();

}  // namespace removal_tests::allocations
