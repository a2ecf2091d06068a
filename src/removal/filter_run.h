#pragma once

#include <filesystem>
#include <new>

#include "removal/files/result_file.h"
#include "removal/files/result_sink.h"
#include "removal/files/source_file.h"
#include "removal/filter/filter_source.h"
#include "removal/filter/run_progress.h"
#include "removal/record_file/key_table.h"

namespace removal {

// One pass from a source file to a result file: the header line, then the
// first WP record of every key. Driven in steps, because the overwrite
// question comes after the source is open and before the result is created.
class FilterRun {
public:
    explicit FilterRun(const FilterSettings& settings = {}) : settings_(settings) {}
    FilterRun(const FilterRun&) = delete;
    FilterRun& operator=(const FilterRun&) = delete;
    ~FilterRun() { abandon(); }

    // Raises SourceNotFound or SourceUnreadable.
    void openSource(const std::filesystem::path& sourcePath);
    // Raises ResultAlreadyOpen or ResultNotCreatable; the source stays unchanged.
    void createResult(const std::filesystem::path& resultPath);
    // Copies the header and keeps the first record of every key, telling
    // `progress` how far it is; closes both files. `progress` may stop it at
    // a line boundary, which reports `cancelled` and leaves the result as it
    // was before the run (or, where a full disk made the run empty the old
    // result already, holding the header and the records decided so far).
    // Whatever failure ends it early, the whole lines written before are in
    // the result file, on the disk; where there are none, the result is as
    // it was. A lack of memory comes out as RunOutOfMemory.
    FilterOutcome filterRecords(RunProgress& progress);
    // What the result holds now: as it was until the filter touched it.
    ResultState resultState() const noexcept { return result_.state(); }
    void abandon() noexcept;  // closes whatever is open; safe after a failure and twice

private:
    FilterSettings settings_;
    std::filesystem::path sourcePath_;
    SourceFile source_;
    ResultFile result_;
    KeyTable keys_;
};

// Memory ran out during the filter; the result holds what `state` says.
class RunOutOfMemory : public std::bad_alloc {
public:
    explicit RunOutOfMemory(ResultState state) noexcept : state_(state) {}
    ResultState state() const noexcept { return state_; }

private:
    ResultState state_;
};

// The filter into a result: whatever ends the filtering, its end, a stop or a
// failure, the lines written are committed (put in place, on the disk) and
// the result closed before the outcome goes on: returned, or the failure
// raised. After a failure only whole lines go in, and where there are none
// the result stays as it was (but for an empty source, which makes it
// empty). Every failure raised says what it left (resultState()), and a
// failure of the filter's names the source, `sourcePath`. A write failure
// on the way out after another failure is raised as WriteFailed naming
// both; a result found to be the source as ResultAlreadyOpen.
FilterOutcome filterIntoResult(BlockSource& source, ResultSink& result, KeyTable& keys,
                               const std::filesystem::path& sourcePath, RunProgress& progress,
                               std::uint64_t sourceSize, const FilterSettings& settings = {});

}  // namespace removal
