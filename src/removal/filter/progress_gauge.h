#pragma once

#include <atomic>
#include <cstdint>

#include "removal/filter/record_filter.h"
#include "removal/filter/run_progress.h"
#include "removal/record_file/line_reader.h"

namespace removal {

// Stands between the source and the line reader, counting the bytes read.
// Before each read of a block but the first it tells a RunProgress how far
// the run is; the filter has then decided every line that ended in the
// blocks read so far, since a read ends their validity. A stop asked for is
// honoured at the first read where no kept line is half handed on (the
// header included) and some of the source is left: that read gives nothing
// and says it stopped, so the filter ends there as at the end of the source.
class ProgressGauge final : public BlockSource {
public:
    // `decidedElsewhere`, when given, counts the bytes that another thread
    // has decided (see SecondHalf): they count as read.
    ProgressGauge(BlockSource& source, std::uint64_t sourceSize, RunProgress& progress, const RecordFilter& filter,
                  const std::atomic<std::uint64_t>* decidedElsewhere = nullptr) noexcept
        : source_(source),
          sourceSize_(sourceSize),
          progress_(progress),
          filter_(filter),
          decidedElsewhere_(decidedElsewhere) {}

    std::size_t readBlock(char* buffer, std::size_t capacity) override {
        if (bytesRead_ != bytesTold_ && !stopAsked_) tell();
        if (stopAsked_ && bytesRead() < sourceSize_ && filter_.atLineBoundary()) {
            stopped_ = true;
            return 0;
        }
        const std::size_t got = source_.readBlock(buffer, capacity);
        bytesRead_ += got;
        return got;
    }

    bool stopped() const noexcept override { return stopped_; }

private:
    std::uint64_t bytesRead() const noexcept {
        return bytesRead_ +
               (decidedElsewhere_ != nullptr ? decidedElsewhere_->load(std::memory_order_relaxed) : 0);
    }

    void tell() {
        bytesTold_ = bytesRead_;
        const std::uint64_t read = bytesRead();
        // Once the whole source as opened is read, a stop comes too late to matter.
        if (!progress_.blockRead(read, sourceSize_) && read < sourceSize_) stopAsked_ = true;
    }

    BlockSource& source_;
    std::uint64_t sourceSize_;
    RunProgress& progress_;
    const RecordFilter& filter_;
    const std::atomic<std::uint64_t>* decidedElsewhere_;
    std::uint64_t bytesRead_ = 0;
    std::uint64_t bytesTold_ = 0;
    bool stopAsked_ = false;
    bool stopped_ = false;
};

}  // namespace removal
