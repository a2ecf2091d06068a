#include "removal/filter/filter_source.h"

#include <exception>
#include <optional>

#include "removal/filter/progress_gauge.h"
#include "removal/filter/record_filter.h"
#include "removal/filter/second_half.h"
#include "removal/filter/source_range.h"
#include "removal/filter/written_lines.h"
#include "removal/run_failure.h"

namespace removal {

namespace {

// The header, then every line to the end: the first half's here, the second
// half's as the other thread decided them, then whatever it left.
Flow decideSource(LineReader& reader, RecordFilter& filter, SecondHalf* second, SourceRange* firstHalf) {
    LineStart line;
    if (!reader.nextLine(line)) throw sourceEmpty();
    if (filter.keepHeader(line, reader) == Flow::Stop) return Flow::Stop;
    if (decideLines(reader, filter) == Flow::Stop) return Flow::Stop;
    if (second == nullptr) return Flow::Continue;

    // The records that the second half kept, decided in order against the
    // first half's keys; then whatever it left, here.
    const SecondHalf::Decided decided = second->finish();
    const std::uint64_t firstHalfLines = reader.lineNumber();
    for (int k = 0; k < decided.kept; ++k) {
        if (filter.decideKnown(second->keptLine(k), second->keptKey(k),
                               firstHalfLines + second->keptLineNumber(k)) == Flow::Stop)
            return Flow::Stop;
    }
    if (decided.reachedTheEnd) return Flow::Continue;
    firstHalf->select(decided.resumeAt, SourceRange::toTheEnd);
    reader.restartAfterReturn(firstHalfLines + decided.lines);
    return decideLines(reader, filter);
}

}  // namespace

FilterOutcome filterSource(BlockSource& source, ByteSink& sink, KeyTable& keys, RunProgress& progress,
                           std::uint64_t sourceSize, const FilterSettings& settings) {
    LineWriter writer(sink, settings.sizes.writeBuffer);
    WrittenLines written(writer);
    RecordFilter filter(written, keys);
    // A large source: the first half read here, the second by another thread
    // (stopped and joined whatever ends the run here).
    std::optional<SecondHalf> second;
    const std::optional<std::uint64_t> middle = startSecondHalf(
        source, sourceSize, HalfReading{settings.sizes.readBlock, settings.scanMethod}, settings.halves, second);
    std::optional<SourceRange> firstHalf;
    if (middle) firstHalf.emplace(*source.randomAccess()).select(0, *middle);
    // Tells how far the run is before every read of a block, and stops it
    // there when asked: outside the per-line code, which it leaves alone.
    ProgressGauge gauge(firstHalf ? static_cast<BlockSource&>(*firstHalf) : source, sourceSize, progress, filter,
                        second ? &second->bytesDecided() : nullptr);
    LineReader reader(gauge, settings.sizes.readBlock, settings.scanMethod);
    Flow flow = Flow::Continue;
    try {
        flow = decideSource(reader, filter, second ? &*second : nullptr, firstHalf ? &*firstHalf : nullptr);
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
    // A stop comes only at a line boundary: as at the end of the source.
    return {keys.count(), flow == Flow::Stop, second.has_value()};
}

}  // namespace removal
