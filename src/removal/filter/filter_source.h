#pragma once

#include <cstdint>

#include "removal/filter/run_progress.h"
#include "removal/filter/second_half.h"
#include "removal/record_file/block_index.h"
#include "removal/record_file/key_table.h"
#include "removal/record_file/line_reader.h"
#include "removal/record_file/line_writer.h"

namespace removal {

// The sizes of the filter's read block and write buffer. Tests and fuzzers
// shrink them to put block boundaries everywhere.
struct FilterSizes {
    std::size_t readBlock = LineReader::defaultBlockSize;
    std::size_t writeBuffer = LineWriter::defaultBufferSize;
};

// How a filter reads: its sizes, its scanning method (tests run every one the
// CPU has, the benchmark times each) and when it takes a source in halves.
struct FilterSettings {
    FilterSizes sizes;
    ScanMethod scanMethod = bestScanMethod();
    HalvingPolicy halves;
};

// How a filter ended, when it ended without a failure.
struct [[nodiscard]] FilterOutcome {
    int kept = 0;            // n, the WP records written
    bool cancelled = false;  // stopped on request before the end of the source
    bool inHalves = false;   // the second half went to a thread of its own
    // After a stop: the result was left exactly as it was before the run.
    bool resultUntouched = false;
};

// The filter between any source and any sink of bytes: writes the header and
// the first record of every key, each line ended by carriage return and line
// feed, and returns n. Tells `progress` how far it is before each read of a
// block (`sourceSize` is the source's size as far as known, 0 if not); a stop
// it asks for ends the filter at a line boundary, reported as `cancelled`.
// Raises SourceEmpty, RecordTooFewFields, PositionOverflow and KeyTableFull
// (naming the line; the caller names the source), and what the source and sink raise;
// the whole lines before a failure have been handed to the sink when it
// propagates.
FilterOutcome filterSource(BlockSource& source, ByteSink& sink, KeyTable& keys, RunProgress& progress,
                           std::uint64_t sourceSize, const FilterSettings& settings = {});

}  // namespace removal
