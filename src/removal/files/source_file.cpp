/*
 * Opens the run's source, checks that it is a regular file, locks it shared and keeps its status,
 * then reads it in blocks or at offsets. Each system error becomes a SourceUnreadable failure that
 * names the path. changedSinceOpened compares the current size and modification time against the
 * status kept at open.
 */
#include "removal/files/source_file.h"

#include "removal/run_failure.h"

namespace removal {

void SourceFile::open(const std::filesystem::path& path) {
    // Kept for the failure messages of later reads.
    path_ = path;
    system::File file;
    if (const system::Error error = system::current().openForReading(path, file)) {
        if (error.kind == system::ErrorKind::NotFound) throw sourceNotFound(path);
        throw sourceUnreadable(path, FailureReason::SystemError, error.code);
    }
    system::FileStatus status;
    if (const system::Error error = system::current().statusOf(file, status))
        throw sourceUnreadable(path, FailureReason::SystemError, error.code);
    if (status.kind == system::FileKind::Folder) throw sourceUnreadable(path, FailureReason::IsFolder);
    if (status.kind != system::FileKind::Regular)
        throw sourceUnreadable(path, FailureReason::NotARegularFile);
    if (const system::Error error = system::current().allowWaiting(file))
        throw sourceUnreadable(path, FailureReason::SystemError, error.code);
    // Any failure to take the shared lock is reported as the source being written, whatever error
    // the system gave.
    if (system::current().lockShared(file)) throw sourceUnreadable(path, FailureReason::SourceBeingWritten);
    system::current().adviseSequential(file);

    // Set only once every check has passed, so a failed open leaves the object as it was.
    status_ = status;
    file_ = std::move(file);
}

bool SourceFile::changedSinceOpened() const noexcept {
    system::FileStatus now;
    // A status that can't be read counts as a change.
    if (system::current().statusOf(file_, now)) return true;
    return now.size != status_.size || now.modifiedNanoseconds != status_.modifiedNanoseconds;
}

std::size_t SourceFile::readBlock(char* buffer, std::size_t capacity) {
    std::size_t got = 0;
    if (const system::Error error = system::current().readSome(file_, buffer, capacity, got))
        throw sourceUnreadable(path_, FailureReason::SystemError, error.code);
    return got;
}

std::size_t SourceFile::readAt(std::uint64_t offset, char* buffer, std::size_t capacity) {
    std::size_t got = 0;
    if (const system::Error error = system::current().readAt(file_, offset, buffer, capacity, got))
        throw sourceUnreadable(path_, FailureReason::SystemError, error.code);
    return got;
}

}  // namespace removal
