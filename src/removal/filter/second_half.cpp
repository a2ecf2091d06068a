#include "removal/filter/second_half.h"

#include <optional>
#include <string>

#include "removal/filter/record_filter.h"
#include "removal/filter/record_sink.h"
#include "removal/record_file/line_reader.h"
#include "removal/system/system.h"

namespace removal {

// The kept lines, in memory, up to a limit: past it the half stops.
class SecondHalf::KeptInMemory final : public RecordSink {
public:
    explicit KeptInMemory(SecondHalf& half) noexcept : half_(half) {}

    Flow keep(std::string_view line, std::uint64_t lineNumber) override {
        beginLine(line, lineNumber);
        return endLine();
    }
    void beginLine(std::string_view start, std::uint64_t lineNumber) override {
        half_.kept_.push_back({half_.keptBytes_.size(), 0, lineNumber});
        continueLine(start);
    }
    void continueLine(std::string_view piece) override {
        // Past the limit the line is cut short; endLine() then stops the half.
        if (half_.keptBytes_.size() + piece.size() > half_.policy_.keptBytesLimit) {
            overLimit_ = true;
            return;
        }
        half_.keptBytes_.append(piece);
        half_.kept_.back().length += piece.size();
    }
    Flow endLine() override { return overLimit_ ? Flow::Stop : Flow::Continue; }

private:
    SecondHalf& half_;
    bool overLimit_ = false;
};

namespace {

// The half's stretch, read block by block until the run's thread asks the
// half to stop: then the stretch is abandoned at once, rather than finished
// while the run's thread waits for it.
class StoppableStretch final : public BlockSource {
public:
    StoppableStretch(SourceRange& range, const std::stop_token& stop) noexcept : range_(range), stop_(stop) {}

    std::size_t readBlock(char* buffer, std::size_t capacity) override {
        if (stop_.stop_requested()) {
            stopped_ = true;
            return 0;
        }
        return range_.readBlock(buffer, capacity);
    }
    bool stopped() const noexcept override { return stopped_; }

private:
    SourceRange& range_;
    const std::stop_token& stop_;
    bool stopped_ = false;
};

}  // namespace

SecondHalf::SecondHalf(RandomAccessSource& source, std::uint64_t begin, const HalfReading& reading,
                       const HalvingPolicy& policy)
    : source_(source), begin_(begin), reading_(reading), policy_(policy), thread_([this](const std::stop_token& stop) {
          run(stop);
      }) {}

void SecondHalf::run(const std::stop_token& stop) noexcept {
    decided_.resumeAt = begin_;
    try {
        SourceRange range(source_);
        StoppableStretch stretch(range, stop);
        KeptInMemory kept(*this);
        LineReader reader(stretch, reading_.readBlock, reading_.scanMethod);
        RecordFilter filter(kept, keys_);
        for (std::uint64_t from = begin_;;) {
            const std::optional<std::uint64_t> cut = afterReturnFrom(source_, from + policy_.stretch);
            range.select(from, cut ? *cut : SourceRange::toTheEnd);
            reader.restartAfterReturn(decided_.lines);
            // Stopped, or too many kept bytes: the half ends where its last
            // complete stretch ended.
            if (decideLines(reader, filter) == Flow::Stop) return;
            // The stretch is complete: what the run's thread may take.
            decided_.lines = reader.lineNumber();
            decided_.kept = keys_.count();
            decided_.resumeAt = from + reader.bytesRead();
            bytesDecided_.store(decided_.resumeAt - begin_, std::memory_order_relaxed);
            if (!cut) {
                decided_.reachedTheEnd = true;
                return;
            }
            from = *cut;
        }
    } catch (...) {
        // A failing record, a full table, a failing read: left to the run's
        // thread to meet in its turn. The half ends where its last complete
        // stretch ended.
    }
}

SecondHalf::Decided SecondHalf::finish() {
    thread_.request_stop();
    thread_.join();
    return decided_;
}

namespace {

// Whether it is worth taking a source in two halves: large enough, and a
// processor is idle to take the second. With every other processor busy a
// second thread would only take turns with this one, and with whatever
// keeps them busy, and end later.
bool worthHalving(std::uint64_t sourceSize, const HalvingPolicy& policy) {
    if (sourceSize == 0 || sourceSize < policy.from) return false;
    return !policy.needsAnIdleProcessor || system::current().anotherProcessorIsIdle();
}

}  // namespace

std::optional<std::uint64_t> startSecondHalf(BlockSource& source, std::uint64_t sourceSize, const HalfReading& reading,
                                             const HalvingPolicy& policy, std::optional<SecondHalf>& second) {
    RandomAccessSource* file = source.randomAccess();
    if (file == nullptr || !worthHalving(sourceSize, policy)) return std::nullopt;
    try {
        if (policy.needsBytesInMemory && !file->bytesInMemory()) return std::nullopt;
        // Not at the very end: a line feed there would belong to the first half.
        const std::optional<std::uint64_t> middle = afterReturnFrom(*file, sourceSize / 2);
        if (!middle || *middle >= sourceSize) return std::nullopt;
        second.emplace(*file, *middle, reading, policy);
        return middle;
    } catch (...) {
        // A read that fails here fails again in its turn, after the lines
        // before it; a thread that can't start is not needed.
        return std::nullopt;
    }
}

}  // namespace removal
