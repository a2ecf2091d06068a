// The seeded tables of random cases run whole in the plain build. Under the
// sanitizers each case runs tens of times slower, so there they take every
// seventeenth seed: still spread over the whole table, and 17 shares no factor
// with the small numbers the tables branch on (seed % 2, 3, 4, 5, the count
// of scan methods), so every branch is still taken.
#pragma once

namespace testing_support {

#ifdef DUPLICATES_SANITIZED_TESTS
inline constexpr unsigned seedStride = 17;
#else
inline constexpr unsigned seedStride = 1;
#endif

}  // namespace testing_support
