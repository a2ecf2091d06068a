#include "removal/files/result_file.h"

#include "removal/files/file_bytes.h"
#include "removal/files/file_name_pattern.h"
#include "removal/run_failure.h"
#include "removal/files/source_file.h"

namespace removal {

namespace {

RunFailure openFailure(const std::filesystem::path& path, const system::Error& error) {
    switch (error.kind) {
    case system::ErrorKind::IsFolder: return resultNotCreatable(path, FailureReason::IsFolder);
    case system::ErrorKind::NoReader: return resultNotCreatable(path, FailureReason::IsPipeWithoutReader);
    default: break;
    }
    // No such file after O_CREAT: its folder is missing (a folder on the way
    // that is a file says so in the system's words).
    if (error == system::errorOfKind(system::ErrorKind::NotFound))
        return resultNotCreatable(path, FailureReason::MissingFolder);
    return resultNotCreatable(path, FailureReason::SystemError, error.code);
}

FailureReason notARegularFile(system::FileKind kind) {
    switch (kind) {
    case system::FileKind::Folder: return FailureReason::IsFolder;
    case system::FileKind::Pipe: return FailureReason::IsPipe;
    case system::FileKind::Socket: return FailureReason::IsSocket;
    case system::FileKind::CharacterDevice: return FailureReason::IsDevice;
    case system::FileKind::BlockDevice: return FailureReason::IsDiskDevice;
    default: return FailureReason::IsOtherKind;
    }
}

// "folder/": the name of a folder, not of a file.
bool endsWithSeparator(const std::filesystem::path& path) { return !path.empty() && !path.has_filename(); }

std::filesystem::path folderOf(const std::filesystem::path& path) {
    const std::filesystem::path folder = path.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

}  // namespace

void ResultFile::create(const std::filesystem::path& path, const SourceFile& source) {
    path_ = path;
    source_ = &source;
    if (nameHoldsWildcard(path)) throw resultNotCreatable(path, FailureReason::WildcardInName);

    // Look before opening: a read-only source named as the result is then
    // named for what it is, and a device or a terminal is never opened.
    system::FileStatus status;
    const bool existed = !system::statusOf(path, status);
    if (existed && source.isSameFileAs(status)) throw resultAlreadyOpen(path);
    if (existed && status.kind != system::FileKind::Regular) throw resultNotCreatable(path, notARegularFile(status.kind));
    if (!existed && endsWithSeparator(path))
        throw resultNotCreatable(path, FailureReason::NameEndsWithSeparator);

    system::File file;
    if (const system::Error error = system::openForWriting(path, file)) throw openFailure(path, error);
    if (const system::Error error = system::statusOf(file, status))
        throw resultNotCreatable(path, FailureReason::SystemError, error.code);
    if (source.isSameFileAs(status)) throw resultAlreadyOpen(path);
    if (status.kind != system::FileKind::Regular) throw resultNotCreatable(path, notARegularFile(status.kind));
    if (const system::Error error = system::allowWaiting(file))
        throw resultNotCreatable(path, FailureReason::SystemError, error.code);

    // A second run with the same result would splice its lines into ours.
    if (system::lockExclusively(file)) throw resultNotCreatable(path, FailureReason::TakenByAnotherProgram);

    system::File pending;
    if (const system::Error error = system::openAnonymousFile(folderOf(path), pending))
        throw resultNotCreatable(path, FailureReason::NoTemporaryFile, error.code);

    identityReliable_ = system::identityIsReliable(file) && system::identityIsReliable(source.file());
    existedBefore_ = existed;
    written_ = 0;
    file_ = std::move(file);
    pending_ = std::move(pending);
}

void ResultFile::writeAll(const char* data, std::size_t size) {
    std::size_t written = 0;
    const system::Error error = system::writeAll(pending_, data, size, written);
    written_ += written;
    if (error) throw writeFailed(path_, error.code);
}

void ResultFile::commit() {
    if (!identityReliable_ && existedBefore_ && holdSameBytes(source_->file(), file_))
        throw resultAlreadyOpen(path_, FailureReason::ExactCopy);

    // A failure may have cut the last line short (a failed write, or a read
    // error in a long line that was streaming): only whole lines go in.
    const std::uint64_t size = wholeLinesEnd(pending_, written_);
    std::uint64_t wholeLinesMoved = 0;
    if (const system::Error error = moveBytes(pending_, file_, size, wholeLinesMoved)) {
        // Keep what fitted, up to its last whole line, and say so.
        (void)system::truncate(file_, wholeLinesMoved);
        (void)system::sync(file_);
        throw writeFailed(path_, error.code);
    }
    // Written over the old bytes in place, so a full disk has a chance; the
    // old file's tail goes last.
    if (const system::Error error = system::truncate(file_, size)) throw writeFailed(path_, error.code);
    // On the disk, not only in the cache, before anyone is told it is done.
    if (const system::Error error = system::sync(file_)) throw writeFailed(path_, error.code);
    pending_.closeQuietly();
}

void ResultFile::close() {
    pending_.closeQuietly();
    if (const system::Error error = file_.close()) throw writeFailed(path_, error.code);
}

void ResultFile::closeQuietly() noexcept {
    pending_.closeQuietly();
    file_.closeQuietly();
}

}  // namespace removal
