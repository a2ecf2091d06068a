#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "removal/record_file/block_index.h"
#include "removal/record_file/key_table.h"
#include "removal/record_file/line_reader.h"
#include "removal/filter/source_range.h"

namespace removal {

// When a source is taken in two halves on two threads, and how.
struct HalvingPolicy {
    // From this size on (below it a second thread gains too little)...
    std::uint64_t from = std::uint64_t{64} << 20;
    // ...and, unless a test says otherwise, only while a processor that the
    // process may use stands idle besides its own.
    bool needsAnIdleProcessor = true;
    // ...and, unless a test says otherwise, only while the source's bytes
    // are in memory.
    bool needsBytesInMemory = true;
    // The second half goes in stretches of about this many bytes, each cut
    // after a carriage return; the run's own thread can take over at any cut.
    std::uint64_t stretch = std::uint64_t{2} << 20;
    // The records it keeps wait in memory, at most this many bytes of them.
    std::size_t keptBytesLimit = std::size_t{2} << 20;

    // Never in halves.
    static HalvingPolicy never() noexcept {
        HalvingPolicy policy;
        policy.from = static_cast<std::uint64_t>(-1);
        return policy;
    }
};

// How the second half reads its bytes.
struct HalfReading {
    std::size_t readBlock;
    ScanMethod scanMethod;
};

// Filters the second half of a source on a thread of its own while the run's
// own thread filters the first: it keeps the first record of every key new
// within the half, in order, with its line number counted from the half's
// start. Which of them the run keeps is decided by the run's thread, in
// order, against the keys of the first half: so every rule comes out as if
// one thread had read the source from its start.
//
// It stops at the end of the source, or at the start of a stretch that it
// doesn't complete, for whatever reason: told to stop (finish()), a record
// that fails, more keys than a table holds, a read that fails, too many kept
// bytes. What comes after it stopped
// is left to the run's thread, which then meets the same trouble in its own
// order, as a run on one thread would.
class SecondHalf {
public:
    // Starts the thread on `source` from `begin`, which follows a carriage
    // return.
    SecondHalf(RandomAccessSource& source, std::uint64_t begin, const HalfReading& reading,
               const HalvingPolicy& policy);
    // Stops the thread and waits for it, if finish() didn't.
    ~SecondHalf() = default;
    SecondHalf(const SecondHalf&) = delete;
    SecondHalf& operator=(const SecondHalf&) = delete;

    // Bytes of the half decided so far, for the run's progress: from any
    // thread, at any time.
    const std::atomic<std::uint64_t>& bytesDecided() const noexcept { return bytesDecided_; }

    // What the half decided by the time it stopped.
    struct Decided {
        bool reachedTheEnd = false;  // the source's end: nothing is left to the run's thread
        std::uint64_t resumeAt = 0;  // else where the run's thread goes on: just after a carriage return
        std::uint64_t lines = 0;     // lines decided, from the half's start
        int kept = 0;                // records kept, whose lines, keys and line numbers follow
    };

    // Tells the thread to stop, at once, and waits for it.
    Decided finish();

    // After finish(), for k from 0 to kept - 1, in the order of the source.
    std::string_view keptLine(int k) const noexcept {
        const Kept& kept = kept_[static_cast<std::size_t>(k)];
        return std::string_view(keptBytes_).substr(kept.offset, kept.length);
    }
    std::string_view keptKey(int k) const noexcept { return keys_.encodedRow(k + 1); }
    std::uint64_t keptLineNumber(int k) const noexcept { return kept_[static_cast<std::size_t>(k)].lineNumber; }

private:
    class KeptInMemory;
    void run(const std::stop_token& stop) noexcept;

    RandomAccessSource& source_;
    const std::uint64_t begin_;
    const HalfReading reading_;
    const HalvingPolicy policy_;

    // A kept line: where its bytes lie in keptBytes_, and its number from
    // the half's start.
    struct Kept {
        std::size_t offset;
        std::size_t length;
        std::uint64_t lineNumber;
    };
    KeyTable keys_;
    std::string keptBytes_;
    std::vector<Kept> kept_;
    Decided decided_;  // as of the last stretch completed; read once the thread is joined
    std::atomic<std::uint64_t> bytesDecided_{0};

    std::jthread thread_;  // last: started once everything above is ready, stopped and joined first
};

// Starts `second` on the second half of `source` when the rule says it is
// worth it, the source can be read anywhere, its bytes are in memory and a
// line ends past its middle: returns where the first half ends. Else none,
// and the run's thread reads the whole source as it would anyway.
std::optional<std::uint64_t> startSecondHalf(BlockSource& source, std::uint64_t sourceSize, const HalfReading& reading,
                                             const HalvingPolicy& policy, std::optional<SecondHalf>& second);

}  // namespace removal
