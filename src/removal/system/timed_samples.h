#pragma once

// Where a system can't say whether a file's bytes are in its cache, the time
// its reads take tells: a byte from the cache comes in microseconds, one from
// a spinning disk in milliseconds, from a solid-state one in a tenth of one.
// Samples of the file are read and timed against a read that surely came from
// the cache, which also carries whatever a read costs there besides (under
// Wine a call to its server: 30 to 90 microseconds on a busy machine, where a
// virtual disk backed by its host's cache answered in 110). A read that takes
// more than twice that plus 50 microseconds came from a disk. One such read is
// forgiven (another program may have held this one up); at the second the
// look ends, so a cold disk loses at most two reads.

#include <cstdint>

namespace removal::system {

class TimedSamples {
public:
    static constexpr std::uint64_t samples = 64;  // a byte every 1/64 of the file
    static constexpr std::int64_t slowerByMicroseconds = 50;
    static constexpr int forgiven = 1;

    // `cachedTicks`: the quickest of a few reads known to come from the
    // cache, in ticks of `ticksPerSecond`.
    TimedSamples(std::int64_t cachedTicks, std::int64_t ticksPerSecond) noexcept
        : slow_(2 * cachedTicks + ticksPerSecond * slowerByMicroseconds / 1000000) {}

    // Takes one more sample's read time; false once the file can no longer
    // count as cached, and from then on.
    bool take(std::int64_t ticks) noexcept {
        if (ticks >= slow_) ++slowReads_;
        return stillCached();
    }
    bool stillCached() const noexcept { return slowReads_ <= forgiven; }

private:
    std::int64_t slow_;
    int slowReads_ = 0;
};

}  // namespace removal::system
