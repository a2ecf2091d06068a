#pragma once

#include <cstdint>

namespace removal {

// Hears how far a filter run has got and may ask it to stop. The run calls it
// on its own thread, which need not be the window's: an implementation that
// shares what it hears with another thread synchronises that itself.
class RunProgress {
public:
    virtual ~RunProgress() = default;

    // Called at most once per block read from the source: before each read
    // but the first, when every line that ended in the blocks read so far
    // has been decided (written or dropped). `bytesConsumed` counts the
    // source's bytes read so far; `sourceSize` is the source's size when it
    // was opened (a file that grows meanwhile may pass it).
    //
    // Returns whether to go on. On false the run stops before that read or,
    // when a record that goes on into the next block is being copied (or the
    // header still is), before the first read after it; it is not asked
    // again. The result then holds the header and every record decided
    // before the stop, both files are closed, and the run reports itself
    // cancelled. A stop asked for once the whole source as opened has been
    // read comes too late to matter: the run completes.
    virtual bool blockRead(std::uint64_t bytesConsumed, std::uint64_t sourceSize) = 0;
};

// For a run that nobody watches: never stops it.
class UnwatchedProgress final : public RunProgress {
public:
    bool blockRead(std::uint64_t, std::uint64_t) override { return true; }
};

}  // namespace removal
