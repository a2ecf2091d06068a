#pragma once

#include <filesystem>

#include "removal/record_file/key_table.h"
#include "removal/record_file/line_reader.h"
#include "removal/record_file/line_writer.h"
#include "removal/files/result_file.h"
#include "removal/files/result_sink.h"
#include "removal/filter/run_progress.h"
#include "removal/files/source_file.h"

namespace removal {

// How a filter run ended, when it ended without a failure.
struct FilterOutcome {
    int kept = 0;            // n, the WP records written
    bool cancelled = false;  // stopped on request before the end of the source
};

// The sizes of the filter's read block and write buffer, and its scanning
// method. Tests and fuzzers shrink the sizes to put block boundaries
// everywhere, and run every method the CPU has; the benchmark times each.
struct FilterSizes {
    std::size_t readBlock = LineReader::defaultBlockSize;
    std::size_t writeBuffer = LineWriter::defaultBufferSize;
    ScanMethod scanMethod = bestScanMethod();
    // A source that can be read anywhere and is at least this large is
    // taken in two halves on two threads (see SecondHalf), when a processor
    // that the process may use stands idle besides its own (unless told not
    // to care: tests). Below it, a second thread gains too little.
    std::uint64_t halvesFrom = std::uint64_t{64} << 20;
    bool halvesNeedAnIdleProcessor = true;
    std::uint64_t halfStretch = std::uint64_t{2} << 20;
    std::size_t halfKeptBytesLimit = std::size_t{2} << 20;
};

// One pass from a source file to a result file: the header line, then the
// first WP record of every key. Driven in steps, because the overwrite
// question comes after the source is open and before the result is created.
class FilterRun {
public:
    explicit FilterRun(const FilterSizes& sizes = {}) : sizes_(sizes) {}
    FilterRun(const FilterRun&) = delete;
    FilterRun& operator=(const FilterRun&) = delete;
    ~FilterRun() { abandon(); }

    // Raises SourceNotFound or SourceUnreadable.
    void openSource(const std::filesystem::path& sourcePath);
    // Raises ResultAlreadyOpen or ResultNotCreatable; the source stays unchanged.
    void createResult(const std::filesystem::path& resultPath);
    // Copies the header and keeps the first record of every key; closes both
    // files and returns n, the WP records written. Whatever ends it early, the
    // lines written before are in the result file, on the disk.
    int filterRecords();
    // The same, telling `progress` how far it is; `progress` may stop it at a
    // line boundary, which leaves the result holding the header and the
    // records decided so far, closes both files and reports `cancelled`.
    FilterOutcome filterRecords(RunProgress& progress);
    void abandon() noexcept;  // closes whatever is open; safe after a failure and twice

private:
    FilterSizes sizes_;
    std::filesystem::path sourcePath_;
    SourceFile source_;
    ResultFile result_;
    KeyTable keys_;
};

// The filter itself, between any source and sink: writes the header and the
// kept records, returns n. Raises SourceEmpty, RecordTooFewFields,
// PositionOverflow and KeyTableFull (naming `sourcePath` and the line), and
// what the source and sink raise. Lines written before a failure have been
// handed to the sink when it propagates.
int filterLines(BlockSource& source, ByteSink& sink, KeyTable& keys, const std::filesystem::path& sourcePath,
                const FilterSizes& sizes = {});
// The same, telling `progress` how far it is after each block (see
// RunProgress); `sourceSize` is the source's size as far as known.
FilterOutcome filterLines(BlockSource& source, ByteSink& sink, KeyTable& keys, const std::filesystem::path& sourcePath,
                          RunProgress& progress, std::uint64_t sourceSize, const FilterSizes& sizes = {});

// The filter into a result: whatever ends the filtering, its end or a
// failure, the lines written are committed (put in place, on the disk) and
// the result closed before the outcome goes on: n returned, or the failure
// raised. A write failure on the way out after another failure is raised as
// WriteFailed naming both; a result found to be the source as
// ResultAlreadyOpen.
int filterIntoResult(BlockSource& source, ResultSink& result, KeyTable& keys, const std::filesystem::path& sourcePath,
                     const FilterSizes& sizes = {});
// The same, telling `progress` how far it is; a stop keeps and commits the
// records decided so far, like the end of the source.
FilterOutcome filterIntoResult(BlockSource& source, ResultSink& result, KeyTable& keys,
                               const std::filesystem::path& sourcePath, RunProgress& progress,
                               std::uint64_t sourceSize, const FilterSizes& sizes = {});

}  // namespace removal
