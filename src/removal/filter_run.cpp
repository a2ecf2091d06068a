#include "removal/filter_run.h"

#include <exception>
#include <stdexcept>

#include "removal/run_failure.h"

namespace removal {

FilterOutcome filterIntoResult(BlockSource& source, ResultSink& result, KeyTable& keys,
                               const std::filesystem::path& sourcePath, RunProgress& progress,
                               std::uint64_t sourceSize, const FilterSettings& settings) {
    FilterOutcome outcome;
    try {
        outcome = filterSource(source, result, keys, sourcePath, progress, sourceSize, settings);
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
    // A stop asked for by the user changes nothing where it still can.
    if (outcome.cancelled && result.dropWritten()) {
        outcome.resultUntouched = true;
        return outcome;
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

FilterOutcome FilterRun::filterRecords(RunProgress& progress) {
    if (!source_.isOpen() || !result_.isOpen()) throw std::logic_error("FilterRun::filterRecords before both files are open");
    keys_.clear();  // every run starts with an empty table
    const FilterOutcome outcome =
        filterIntoResult(source_, result_, keys_, sourcePath_, progress, source_.size(), settings_);
    source_.close();
    return outcome;
}

void FilterRun::abandon() noexcept {
    result_.closeQuietly();
    source_.close();
}

}  // namespace removal
