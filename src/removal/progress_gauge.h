#pragma once

#include <cstdint>

#include "removal/line_reader.h"
#include "removal/run_progress.h"

namespace removal {

// Stands between the source and the line reader, counting the bytes read, and
// tells a RunProgress how far the run is when asked at a line boundary.
class ProgressGauge final : public BlockSource {
public:
    ProgressGauge(BlockSource& source, std::uint64_t sourceSize, RunProgress& progress) noexcept
        : source_(source), sourceSize_(sourceSize), progress_(progress) {}

    std::size_t readBlock(char* buffer, std::size_t capacity) override {
        const std::size_t got = source_.readBlock(buffer, capacity);
        bytesRead_ += got;
        return got;
    }

    // Between blocks, with every line read so far decided: false when the
    // run is to stop here. Tells only when a block has been read since the
    // last time, so at most once per block.
    bool goOn() {
        if (bytesRead_ == bytesTold_) return true;
        bytesTold_ = bytesRead_;
        return progress_.blockRead(bytesRead_, sourceSize_) || bytesRead_ >= sourceSize_;
    }

private:
    BlockSource& source_;
    std::uint64_t sourceSize_;
    RunProgress& progress_;
    std::uint64_t bytesRead_ = 0;
    std::uint64_t bytesTold_ = 0;
};

}  // namespace removal
