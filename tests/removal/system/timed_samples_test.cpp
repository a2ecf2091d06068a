// The rule that tells from read times whether a file's bytes are cached,
// with the times given: nothing here depends on the machine's speed.
#include "removal/system/timed_samples.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using removal::system::TimedSamples;

// Ticks of one microsecond each.
constexpr std::int64_t perSecond = 1000000;

struct SamplesCase {
    const char* name;
    std::int64_t cached;              // microseconds of a read from the cache
    std::vector<std::int64_t> reads;  // microseconds of the samples' reads, in order
    int answersTrue;                  // how many take() say "still cached" before the first "no"
};

class TimedSamplesRule : public testing::TestWithParam<SamplesCase> {};

TEST_P(TimedSamplesRule, CountsSlowReadsAndForgivesOne) {
    const SamplesCase& given = GetParam();
    TimedSamples samples(given.cached, perSecond);
    int answersTrue = 0;
    for (const std::int64_t read : given.reads) {
        if (!samples.take(read)) break;
        ++answersTrue;
    }
    EXPECT_EQ(answersTrue, given.answersTrue);
    EXPECT_EQ(samples.stillCached(), given.answersTrue == static_cast<int>(given.reads.size()));
}

INSTANTIATE_TEST_SUITE_P(Reads, TimedSamplesRule,
                         testing::Values(
                             // Slow means at least twice a cached read plus 50 microseconds.
                             SamplesCase{"AllFromTheCache", 5, {6, 5, 7, 20, 59}, 5},
                             SamplesCase{"JustBelowTheLimit", 30, {109, 109, 109}, 3},
                             SamplesCase{"AtTheLimitIsSlow", 30, {110, 110, 5}, 1},
                             SamplesCase{"OneHeldUpReadIsForgiven", 5, {6, 4000, 6, 6}, 4},
                             SamplesCase{"ASpinningDiskStopsAtTheSecondRead", 5, {8000, 9000, 6}, 1},
                             SamplesCase{"ASolidStateDisk", 3, {90, 6, 120}, 2},
                             // Wine on a busy machine: its own cost in every read, the cached one too.
                             SamplesCase{"AServerCallInEveryRead", 90, {95, 120, 180, 200, 85}, 5},
                             SamplesCase{"NoSamples", 5, {}, 0}),
                         [](const testing::TestParamInfo<SamplesCase>& info) { return std::string(info.param.name); });

}  // namespace
