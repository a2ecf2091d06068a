#pragma once

#include "removal/record_file/line_writer.h"
#include "removal/run_failure.h"

namespace removal {

// Where a run's result goes. Lines are written as they are decided; once the
// filtering ends, by its end or by a failure, commit() puts what was written
// in place and forces it to the disk, and close() lets go of the file.
class ResultSink : public ByteSink {
public:
    // Puts the bytes written so far where they belong (after a write failure,
    // only the whole lines among them) and forces them to the disk. Raises
    // WriteFailed, or ResultAlreadyOpen when the result turns out to be the
    // source; then nothing is put in place.
    virtual void commit() = 0;
    // Instead of commit(), after a failure: the same, but where not one whole
    // line was written the result is left as it was (none where there was
    // none), for nothing new would take the place of what the user had.
    virtual void commitWholeLines() = 0;
    // What the result holds now.
    [[nodiscard]] virtual ResultState state() const noexcept = 0;
    // Instead of commit(), when the user stopped the run: lets go of the
    // lines written and leaves the result exactly as it was before the run
    // (no file where there was none). False where that can't be any more,
    // the old result having been emptied to make room on a full disk; then
    // nothing is done, and commit() keeps what there is.
    [[nodiscard]] virtual bool dropWritten() noexcept = 0;
    // Raises WriteFailed when the system reports an error only at close.
    virtual void close() = 0;
    virtual void closeQuietly() noexcept = 0;
};

}  // namespace removal
