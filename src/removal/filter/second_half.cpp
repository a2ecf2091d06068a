#include "removal/filter/second_half.h"

#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "removal/record_file/line_reader.h"
#include "removal/record_file/line_writer.h"
#include "removal/filter/record_filter.h"
#include "removal/system/system.h"

namespace removal {

namespace {

// Collects the kept lines in memory, up to a limit.
class KeptBytes final : public ByteSink {
public:
    KeptBytes(std::string& bytes, std::size_t limit) noexcept : bytes_(bytes), limit_(limit) {}

    struct TooMany {};

    void writeAll(const char* data, std::size_t size) override {
        if (bytes_.size() + size > limit_) throw TooMany{};
        bytes_.append(data, size);
    }

private:
    std::string& bytes_;
    std::size_t limit_;
};

// The half's stretch, read block by block until the run's thread asks the
// half to stop: then the stretch is abandoned at once, rather than finished
// while the run's thread waits for it.
class StoppableStretch final : public BlockSource {
public:
    StoppableStretch(SourceRange& range, const std::stop_token& stop) noexcept : range_(range), stop_(stop) {}

    struct Stopped {};

    std::size_t readBlock(char* buffer, std::size_t capacity) override {
        if (stop_.stop_requested()) throw Stopped{};
        return range_.readBlock(buffer, capacity);
    }

private:
    SourceRange& range_;
    const std::stop_token& stop_;
};

}  // namespace

SecondHalf::SecondHalf(RandomAccessSource& source, std::uint64_t begin, const std::filesystem::path& sourcePath,
                       const HalfSizes& sizes)
    : source_(source),
      begin_(begin),
      sourcePath_(sourcePath),
      sizes_(sizes),
      thread_([this](std::stop_token stop) { run(stop); }) {}

void SecondHalf::run(const std::stop_token& stop) noexcept {
    decided_.resumeAt = begin_;
    try {
        SourceRange range(source_);
        StoppableStretch stretch(range, stop);
        KeptBytes sink(keptBytes_, sizes_.keptBytesLimit);
        LineWriter writer(sink, std::size_t{1} << 16);
        LineReader reader(stretch, sizes_.readBlock, sizes_.scanMethod);
        RecordFilter filter(writer, keys_, sourcePath_, &keptLineNumbers_);
        for (std::uint64_t from = begin_;;) {
            const std::optional<std::uint64_t> cut = afterReturnFrom(source_, from + sizes_.stretch);
            range.select(from, cut ? *cut : SourceRange::toTheEnd);
            reader.restartAfterReturn(decided_.lines);
            filterRecordLines(reader, writer, filter);
            writer.flush();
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
        // Whatever went wrong is left to the run's thread to meet in its
        // turn: the half stops where its last complete stretch ended.
    }
}

SecondHalf::Decided SecondHalf::finish() {
    thread_.request_stop();
    thread_.join();
    // The kept lines of the complete stretches, one by one.
    keptLines_.clear();
    std::size_t at = 0;
    for (int k = 0; k < decided_.kept; ++k) {
        const auto* end = static_cast<const char*>(std::memchr(keptBytes_.data() + at, format::carriageReturn, keptBytes_.size() - at));
        const auto length = static_cast<std::size_t>(end - (keptBytes_.data() + at));
        keptLines_.emplace_back(keptBytes_.data() + at, length);
        at += length + 2;
    }
    return decided_;
}

namespace {

// Whether it is worth taking a source in two halves: large enough, and a
// processor is idle to take the second. With every other processor busy a
// second thread would only take turns with this one, and with whatever
// keeps them busy, and end later.
bool worthHalving(std::uint64_t sourceSize, const HalvingRule& rule) {
    if (sourceSize == 0 || sourceSize < rule.from) return false;
    if (!rule.needsAnIdleProcessor) return true;
    return system::anotherProcessorIsIdle();
}

}  // namespace

std::optional<std::uint64_t> startSecondHalf(BlockSource& source, std::uint64_t sourceSize,
                                             const std::filesystem::path& sourcePath, const HalvingRule& rule,
                                             const HalfSizes& sizes, std::optional<SecondHalf>& second) {
    RandomAccessSource* file = source.randomAccess();
    if (file == nullptr || !worthHalving(sourceSize, rule)) return std::nullopt;
    try {
        if (!file->bytesInMemory()) return std::nullopt;
        // Not at the very end: a line feed there would belong to the first half.
        const std::optional<std::uint64_t> middle = afterReturnFrom(*file, sourceSize / 2);
        if (!middle || *middle >= sourceSize) return std::nullopt;
        second.emplace(*file, *middle, sourcePath, sizes);
        return middle;
    } catch (...) {
        // A read that fails here fails again in its turn, after the lines
        // before it; a thread that can't start is not needed.
        return std::nullopt;
    }
}

}  // namespace removal
