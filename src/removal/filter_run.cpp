#include "removal/filter_run.h"

#include <exception>
#include <stdexcept>

#include "removal/run_failure.h"

namespace removal {

namespace {

// The filter's failures name no file: the source is the one they are about.
void nameTheSource(RunFailure& failure, const std::filesystem::path& sourcePath) {
    if (failure.path().empty()) failure.withPath(sourcePath);
}

// A failure that came after another names it: the source there too.
void nameTheSourceInEarlier(RunFailure& failure, const std::filesystem::path& sourcePath) {
    if (!failure.earlier()) return;
    try {
        std::rethrow_exception(failure.earlier());
    } catch (const RunFailure& earlier) {
        RunFailure named = earlier;
        nameTheSource(named, sourcePath);
        failure.withEarlier(std::make_exception_ptr(named));
    } catch (...) {}
}

// The failure as it goes on: its file named, and what it left of the result.
[[noreturn]] void rethrowAsLeft(const std::exception_ptr& failure, const std::filesystem::path& sourcePath,
                                ResultState state) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        throw RunOutOfMemory(state);
    } catch (RunFailure& raised) {
        nameTheSource(raised, sourcePath);
        nameTheSourceInEarlier(raised, sourcePath);
        raised.withResultState(state);
        throw;
    }
}

bool isEmptySource(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const RunFailure& raised) {
        return raised.kind() == FailureKind::SourceEmpty;
    } catch (...) {
        return false;
    }
}

}  // namespace

FilterOutcome filterIntoResult(BlockSource& source, ResultSink& result, KeyTable& keys,
                               const std::filesystem::path& sourcePath, RunProgress& progress,
                               std::uint64_t sourceSize, const FilterSettings& settings) {
    FilterOutcome outcome;
    try {
        outcome = filterSource(source, result, keys, progress, sourceSize, settings);
    } catch (...) {
        const std::exception_ptr first = std::current_exception();
        try {
            // An empty source makes the result empty, as creating it always did.
            if (isEmptySource(first)) {
                result.commit();
            } else {
                result.commitWholeLines();
            }
            result.close();
        } catch (const RunFailure& later) {
            result.closeQuietly();
            // The result is the source: nothing was written.
            if (later.kind() != FailureKind::WriteFailed)
                rethrowAsLeft(std::current_exception(), sourcePath, result.state());
            rethrowAsLeft(std::make_exception_ptr(writeFailedAfter(later, first)), sourcePath, result.state());
        }
        rethrowAsLeft(first, sourcePath, result.state());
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
        rethrowAsLeft(std::current_exception(), sourcePath, result.state());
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
