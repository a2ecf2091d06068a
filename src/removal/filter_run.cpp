#include "removal/filter_run.h"

#include <exception>
#include <optional>
#include <stdexcept>

#include "removal/record_file/line_reader.h"
#include "removal/record_file/line_writer.h"
#include "removal/filter/progress_gauge.h"
#include "removal/filter/record_filter.h"
#include "removal/run_failure.h"
#include "removal/filter/second_half.h"
#include "removal/filter/source_range.h"

namespace removal {

namespace {

FilterOutcome copyKeptLines(LineReader& reader, LineWriter& writer, KeyTable& keys,
                            const std::filesystem::path& sourcePath, SecondHalf* second, SourceRange* firstHalf) {
    LineStart line;
    if (!reader.nextLine(line)) throw sourceEmpty(sourcePath);
    writer.write(line.bytes);  // the header: never examined
    writeRest(line, reader, writer);

    RecordFilter filter(writer, keys, sourcePath);
    filterRecordLines(reader, writer, filter);
    if (second != nullptr) {
        // The records that the second half kept, decided in order against
        // the first half's keys; then whatever it left, here.
        const SecondHalf::Decided decided = second->finish();
        const std::uint64_t firstHalfLines = reader.lineNumber();
        for (int k = 0; k < decided.kept; ++k)
            filter.keepIfNew(second->keptLine(k), second->keptKey(k), firstHalfLines + second->keptLineNumber(k));
        if (!decided.reachedTheEnd) {
            firstHalf->select(decided.resumeAt, SourceRange::toTheEnd);
            reader.restartAfterReturn(firstHalfLines + decided.lines);
            filterRecordLines(reader, writer, filter);
        }
    }
    return {keys.count(), false};
}

}  // namespace

int filterLines(BlockSource& source, ByteSink& sink, KeyTable& keys, const std::filesystem::path& sourcePath,
                const FilterSizes& sizes) {
    UnwatchedProgress unwatched;
    return filterLines(source, sink, keys, sourcePath, unwatched, 0, sizes).kept;
}

FilterOutcome filterLines(BlockSource& source, ByteSink& sink, KeyTable& keys, const std::filesystem::path& sourcePath,
                          RunProgress& progress, std::uint64_t sourceSize, const FilterSizes& sizes) {
    LineWriter writer(sink, sizes.writeBuffer);
    // A large source: the first half read here, the second by another thread
    // (stopped and joined whatever ends the run here).
    std::optional<SecondHalf> second;
    const std::optional<std::uint64_t> middle = startSecondHalf(
        source, sourceSize, sourcePath, HalvingRule{sizes.halvesFrom, sizes.halvesNeedAnIdleProcessor},
        HalfSizes{sizes.readBlock, sizes.scanMethod, sizes.halfStretch, sizes.halfKeptBytesLimit}, second);
    std::optional<SourceRange> firstHalf;
    if (middle) firstHalf.emplace(*source.randomAccess()).select(0, *middle);
    // Tells how far the run is before every read of a block, and stops it
    // there when asked: outside the per-line code, which it leaves alone.
    ProgressGauge gauge(firstHalf ? static_cast<BlockSource&>(*firstHalf) : source, sourceSize, progress, writer,
                        second ? &second->bytesDecided() : nullptr);
    LineReader reader(gauge, sizes.readBlock, sizes.scanMethod);
    FilterOutcome outcome;
    try {
        outcome = copyKeptLines(reader, writer, keys, sourcePath, second ? &*second : nullptr,
                                firstHalf ? &*firstHalf : nullptr);
    } catch (const StopRequested&) {
        outcome = {keys.count(), true};  // at a line boundary: as at the end of the source
    } catch (...) {
        // The result must hold exactly what was written before the failure;
        // the failure itself goes on to the caller, unless the lines before
        // it can't be written either: then that is said too.
        const std::exception_ptr first = std::current_exception();
        try {
            writer.flushWholeLines();
        } catch (const RunFailure& writeFailure) {
            throw writeFailedAfter(writeFailure, first);
        }
        throw;
    }
    writer.flush();
    return outcome;
}

int filterIntoResult(BlockSource& source, ResultSink& result, KeyTable& keys, const std::filesystem::path& sourcePath,
                     const FilterSizes& sizes) {
    UnwatchedProgress unwatched;
    return filterIntoResult(source, result, keys, sourcePath, unwatched, 0, sizes).kept;
}

FilterOutcome filterIntoResult(BlockSource& source, ResultSink& result, KeyTable& keys,
                               const std::filesystem::path& sourcePath, RunProgress& progress,
                               std::uint64_t sourceSize, const FilterSizes& sizes) {
    FilterOutcome outcome;
    try {
        outcome = filterLines(source, result, keys, sourcePath, progress, sourceSize, sizes);
    } catch (...) {
        const std::exception_ptr first = std::current_exception();
        try {
            result.commit();
            result.close();
        } catch (const RunFailure& later) {
            result.closeQuietly();
            if (later.kind() != FailureKind::WriteFailed) throw;  // the result is the source: nothing was written
            throw writeFailedAfter(later, first);
        }
        throw;
    }
    try {
        result.commit();
        result.close();
    } catch (...) {
        result.closeQuietly();
        throw;
    }
    return outcome;
}

void FilterRun::openSource(const std::filesystem::path& sourcePath) {
    sourcePath_ = sourcePath;
    source_.open(sourcePath);
}

void FilterRun::createResult(const std::filesystem::path& resultPath) {
    if (!source_.isOpen()) throw std::logic_error("FilterRun::createResult before openSource");
    result_.create(resultPath, source_);
}

int FilterRun::filterRecords() {
    UnwatchedProgress unwatched;
    return filterRecords(unwatched).kept;
}

FilterOutcome FilterRun::filterRecords(RunProgress& progress) {
    if (!source_.isOpen() || !result_.isOpen()) throw std::logic_error("FilterRun::filterRecords before both files are open");
    const FilterOutcome outcome =
        filterIntoResult(source_, result_, keys_, sourcePath_, progress, source_.size(), sizes_);
    source_.close();
    return outcome;
}

void FilterRun::abandon() noexcept {
    result_.closeQuietly();
    source_.close();
}

}  // namespace removal
