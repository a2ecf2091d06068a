#include "removal/files/result_file.h"

#include <exception>
#include <new>
#include <string>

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
    // Held open by a program that shares it with no writer: in words, not the
    // system's terse "sharing violation".
    case system::ErrorKind::Busy: return resultNotCreatable(path, FailureReason::TakenByAnotherProgram);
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

}  // namespace

void ResultFile::create(const std::filesystem::path& path, const SourceFile& source) {
    *this = ResultFile();
    path_ = path;
    source_ = &source;
    if (nameHoldsWildcard(path)) throw resultNotCreatable(path, FailureReason::WildcardInName);
    // Made without them, the file would take another name than the one given.
    if (!system::namesMayEndInSpaceOrDot() && nameEndsWithSpaceOrDot(path))
        throw resultNotCreatable(
            path, nameIsSpacesOnly(path) ? FailureReason::NameOfSpacesOnly : FailureReason::NameEndsWithSpaceOrDot);
    openPlace();

    // Look before opening: a read-only source named as the result is then
    // named for what it is, and a device or a terminal is never opened.
    const system::Error looked = system::current().statusAt(place_, oldStatus_);
    // Only a result that surely isn't there may be made anew: one that can't
    // be looked at would lose its other names and its permissions.
    if (looked && looked.kind != system::ErrorKind::NotFound)
        throw resultNotCreatable(path, FailureReason::SystemError, looked.code);
    existedBefore_ = !looked;
    // Another user's file in a shared folder: never opened, not even to be told.
    std::string foreignOwner;
    if (existedBefore_) {
        if (const system::Error error = system::current().foreignOwnerAt(place_, foreignOwner))
            throw resultNotCreatable(path, FailureReason::SystemError, error.code);
        if (!foreignOwner.empty()) throw resultForeignFile(path, place_.path(), foreignOwner);
    }
    if (existedBefore_ && source.isSameFileAs(oldStatus_)) throw resultAlreadyOpen(path);
    if (existedBefore_ && oldStatus_.kind != system::FileKind::Regular)
        throw resultNotCreatable(path, notARegularFile(oldStatus_.kind));
    if (!existedBefore_ && endsWithSeparator(path))
        throw resultNotCreatable(path, FailureReason::NameEndsWithSeparator);
    if (system::current().isPseudoFileSystem(place_.path()))
        throw resultNotCreatable(path, FailureReason::PseudoFileSystem);
    system::current().removeStaleTemporaryFiles(place_);

    if (existedBefore_) openExisting();
    if (existedBefore_ && oldStatus_.links > 1) {
        startInPlace();  // a new file would leave the other names with the old lines
    } else if (!startReplacement()) {
        startInPlace();
    }
    identityReliable_ = system::current().identitiesAreReliable(source.file(), file_.isOpen() ? file_ : pending_);
}

// The result's folder, open, once links are followed where that is safe.
void ResultFile::openPlace() {
    system::RefusedLink refused;
    const system::Error error = system::current().openPlace(path_, place_, refused);
    if (!error) return;
    if (!refused.link.empty()) throw resultThroughForeignLink(path_, refused.link, refused.owner);
    if (error.kind == system::ErrorKind::NotFound) {
        if (endsWithSeparator(path_)) throw resultNotCreatable(path_, FailureReason::NameEndsWithSeparator);
        throw resultNotCreatable(path_, FailureReason::MissingFolder);
    }
    throw resultNotCreatable(path_, FailureReason::SystemError, error.code);
}

void ResultFile::openExisting() {
    system::File file;
    if (const system::Error error = system::current().openExistingAt(place_, file)) throw openFailure(path_, error);
    // Once more on the file opened: one put under the name since the look.
    std::string foreignOwner;
    if (const system::Error error = system::current().foreignOwnerAt(place_, file, foreignOwner))
        throw resultNotCreatable(path_, FailureReason::SystemError, error.code);
    if (!foreignOwner.empty()) throw resultForeignFile(path_, place_.path(), foreignOwner);
    if (const system::Error error = system::current().statusOf(file, oldStatus_))
        throw resultNotCreatable(path_, FailureReason::SystemError, error.code);
    if (source_->isSameFileAs(oldStatus_)) throw resultAlreadyOpen(path_);
    if (oldStatus_.kind != system::FileKind::Regular) throw resultNotCreatable(path_, notARegularFile(oldStatus_.kind));
    if (const system::Error error = system::current().allowWaiting(file))
        throw resultNotCreatable(path_, FailureReason::SystemError, error.code);
    // A second run with the same result would splice its lines into ours.
    if (system::current().lockExclusively(file)) throw resultNotCreatable(path_, FailureReason::TakenByAnotherProgram);
    file_ = std::move(file);
}

// A new file beside the result, that no one else can open, to be renamed
// over it; false where none can be had there, or the old result's owner
// can't be carried over. Its permissions come at the commit, after the last
// write: until then it is this run's alone.
bool ResultFile::startReplacement() {
    system::File file;
    std::filesystem::path name;
    if (system::current().createPrivateFile(place_, file, name)) return false;
    if (existedBefore_ && system::current().carryOverOwner(file_, file)) {
        file.closeQuietly();
        if (!name.empty()) (void)system::current().removeAt(place_, name);
        return false;
    }
    (void)system::current().lockExclusively(file);
    way_ = Way::Replace;
    pending_ = std::move(file);
    pendingName_ = name;
    pendingFolder_ = place_.folderPath;
    pendingOnResultDisk_ = true;
    return true;
}

void ResultFile::startInPlace() {
    way_ = Way::InPlace;
    if (!existedBefore_) {
        system::File file;
        if (const system::Error error = system::current().openForWritingAt(place_, true, file))
            throw openFailure(path_, error);
        createdHere_ = true;
        file_ = std::move(file);
        (void)system::current().lockExclusively(file_);
    }
    std::filesystem::path folder = place_.folderPath;
    system::File pending;
    system::Error error = system::current().openAnonymousFileIn(folder, pending);
    pendingOnResultDisk_ = !error;
    if (error) {
        folder = system::temporaryFolder();
        error = system::current().openAnonymousFileIn(folder, pending);
    }
    if (error) {
        discard();
        throw temporaryNotCreatable(path_, folder, error.code);
    }
    pending_ = std::move(pending);
    pendingFolder_ = folder;
}

void ResultFile::writeAll(const char* data, std::size_t size) {
    // After a failed write the failure is already on its way: the lines
    // handed in while it travels (those before another failure) can't go
    // either, and saying so twice would tell nothing new.
    if (writeFailed_) return;
    if (!heldBack_.empty()) {
        if (heldBack_.size() + size <= linesInMemoryLimit) {
            heldBack_.append(data, size);
            return;
        }
        // More than memory should keep: the old result makes room now.
        writeHeldBack();
    }
    std::size_t written = 0;
    system::Error error = writePending(data, size, written);
    if (error.kind == system::ErrorKind::NoRoom && mayMakeRoom()) {
        if (size - written <= linesInMemoryLimit) {
            if (holdBack(data + written, size - written)) return;
            // No memory to wait in: the old result is kept, and the full
            // disk told.
            writeFailed_ = true;
            untouchable_ = true;
            throw writeFailedBeforeThePlace(path_, error.code, true);
        }
        if (makeRoom()) {
            const std::size_t before = written;
            error = writePending(data + before, size - before, written);
        }
    }
    if (!error) return;
    writeFailed_ = true;
    if (!pendingOnResultDisk_) {
        // The temporary folder is full, not the result's disk.
        untouchable_ = true;
        throw temporaryNotWritable(path_, pendingFolder_, error.code);
    }
    throw writeFailed(path_, error.code);
}

// The lines' temporary file takes `size` bytes, or as many as it can.
system::Error ResultFile::writePending(const char* data, std::size_t size, std::size_t& written) {
    const system::Error error = system::current().writeAll(pending_, data, size, written);
    written_ += written;
    return error;
}

// Whether emptying the old result could make room for the new lines.
bool ResultFile::mayMakeRoom() const {
    if (!pendingOnResultDisk_ || !existedBefore_ || oldEmptied_ || oldStatus_.size == 0) return false;
    // A file with other names is written in place, the new lines over the
    // old ones at the end, which needs no room of their own there: emptying
    // it first would cost every name its lines before a new one is in hand.
    return !(way_ == Way::InPlace && oldStatus_.links > 1);
}

// On a disk without room for both the old result and the new lines the old
// one is emptied, as creating the result anew would have done at the start:
// the user agreed to lose it, and what fits is kept rather than nothing.
bool ResultFile::makeRoom() {
    if (!mayMakeRoom()) return false;
    if (!identityReliable_ && compareWithSource(source_->file(), file_) != Likeness::Different) return false;
    if (openOldForWriting() || system::current().truncate(oldWritable_, 0)) return false;
    oldEmptied_ = true;
    return true;
}

// The first lines that wait for the old result's room, in memory taken for
// as many as may wait at once: running out of it later, with the old
// result emptied for the lines, would cost both. False where memory can't
// be had.
bool ResultFile::holdBack(const char* data, std::size_t size) {
    try {
        heldBack_.reserve(linesInMemoryLimit);
    } catch (const std::bad_alloc&) {
        return false;
    }
    heldBack_.assign(data, size);
    return true;
}

// The lines that waited for room: the old result is emptied for them now,
// once they are all in hand (or more than memory should keep).
void ResultFile::writeHeldBack() {
    std::string held;
    held.swap(heldBack_);
    (void)makeRoom();
    std::size_t written = 0;
    const system::Error error = writePending(held.data(), held.size(), written);
    if (!error) return;
    writeFailed_ = true;
    throw writeFailed(path_, error.code);
}

bool ResultFile::dropWritten() noexcept {
    if (oldEmptied_) return false;
    keepAsBefore();
    return true;
}

void ResultFile::commit() { commitLines(false); }

void ResultFile::commitWholeLines() { commitLines(true); }

ResultState ResultFile::state() const noexcept {
    if (tailLeft_) return ResultState::NewLinesThenOldTail;
    if (placed_ && wholeResult_) return ResultState::Complete;
    if (placed_ || oldEmptied_) return ResultState::WholeLines;
    return existedBefore_ || !source_ ? ResultState::AsBefore : ResultState::NoneMade;
}

void ResultFile::commitLines(bool keepWithoutWholeLines) {
    if (committed_) return;
    if (untouchable_) {
        keepAsBefore();
        return;
    }
    const bool sourceChangedMeanwhile = source_->changedSinceOpened();
    if (sourceChangedMeanwhile && !oldEmptied_) {
        keepAsBefore();
        throw sourceChanged(source_->path(), path_);
    }
    checkNotTheSource();
    // The lines that waited for room go in now; where they don't fit, those
    // that did are put in place all the same, and then the failure is told.
    std::exception_ptr heldBackFailed;
    if (!heldBack_.empty()) {
        try {
            writeHeldBack();
        } catch (const RunFailure&) {
            heldBackFailed = std::current_exception();
        }
    }
    // A failure may have cut the last line short (a failed write, or a read
    // error in a long line that was streaming): only whole lines go in.
    std::uint64_t size = 0;
    // Lines that can't be read back can't be told whole: none of them goes in.
    if (const system::Error error = wholeLinesEnd(pending_, written_, size)) failWriting(error);
    if (size == 0 && keepWithoutWholeLines && !oldEmptied_) {
        keepAsBefore();
        if (heldBackFailed) std::rethrow_exception(heldBackFailed);
        return;
    }
    // With the old result emptied for room there is nothing left to keep:
    // the lines written stay, as after any failure, and the text says so.
    if (sourceChangedMeanwhile) {
        putInPlace(size);
        throw sourceChanged(source_->path(), path_, ResultState::WholeLines);
    }
    // Every line the run decided, or only those before a failure.
    wholeResult_ = !keepWithoutWholeLines && !heldBackFailed;
    putInPlace(size);
    if (heldBackFailed) std::rethrow_exception(heldBackFailed);
}

// The lines go, the result stays exactly as it was (none where there was none).
void ResultFile::keepAsBefore() noexcept {
    discard();
    closeQuietly();
    committed_ = true;
}

void ResultFile::putInPlace(std::uint64_t size) {
    // A folder renamed or removed during the run: the lines would land where
    // no one will look for them. Found now, they go nowhere.
    if (!oldEmptied_ && !folderStillNamed()) {
        keepAsBefore();
        throw resultFolderGone(path_);
    }
    if (way_ == Way::Replace) {
        replace(size);
    } else {
        writeInPlace(size);
    }
    committed_ = true;
}

// Where device and inode prove nothing, only a differing byte proves the
// result another file than the source.
void ResultFile::checkNotTheSource() {
    if (identityReliable_ || !existedBefore_ || oldEmptied_) return;
    switch (compareWithSource(source_->file(), file_)) {
    case Likeness::Different: return;
    case Likeness::Same: discard(); throw resultAlreadyOpen(path_, FailureReason::ExactCopy);
    case Likeness::Unknown: discard(); throw resultAlreadyOpen(path_, FailureReason::MightBeTheSource);
    }
}

void ResultFile::replace(std::uint64_t size) {
    if (size < written_) {
        if (const system::Error error = system::current().truncate(pending_, size)) failWriting(error);
    }
    // The old result's permissions only now, after the last write: until
    // here no one else could read along, and writing would clear the
    // set-ID bits and capabilities again.
    if (existedBefore_ && system::current().carryOverAttributes(file_, pending_)) {
        // They can't be kept on a new file: the old one takes the lines.
        way_ = Way::InPlace;
        removePendingName();
        writeInPlace(size);
        return;
    }
    if (!existedBefore_) {
        if (const system::Error error = system::current().giveNewFilePermissions(place_, pending_)) failWriting(error);
    }
    // On the disk before it takes the result's name, and the name on the
    // disk before anyone is told it is done.
    if (const system::Error error = system::current().sync(pending_)) failWriting(error);
    // Who the new file is, taken while it still has its own name: some
    // systems (Wine) can't say it of a handle whose file was renamed.
    system::FileStatus written;
    if (const system::Error error = system::current().statusOf(pending_, written)) failWriting(error);
    // The old result stays locked until the new one has its name: a run
    // that would read it as its source meanwhile is refused, not handed the
    // old lines while this run's result takes their place.
    // Its handle for writing, where emptying it for room opened one, goes
    // first: Windows replaces no file still open.
    oldWritable_.closeQuietly();
    if (const system::Error error = system::current().putInPlace(place_, pending_, pendingName_, file_)) {
        if (error.kind == system::ErrorKind::NotFound) {
            discard();
            throw resultFolderGone(path_);
        }
        failWriting(error);
    }
    placed_ = true;
    if (const system::Error error = system::current().syncFolder(place_)) throw writeFailed(path_, error.code);
    checkStillNamed(written.identity);
}

void ResultFile::writeInPlace(std::uint64_t size) {
    // The new lines go over the old bytes first and the old tail is cut
    // last: until a byte of them is in, the old result is whole, and after
    // that it holds whole new lines only, never the old ones cut short. The
    // move needs no room beyond the bytes it writes over, and none at all
    // where it can share the temporary file's blocks.
    if (const system::Error error = openOldForWriting()) failWriting(error);
    MovedBytes moved;
    if (const system::Error error = moveBytes(pending_, oldWritable_, size, moved)) {
        // Not a byte of the old result was written over: it stays as it was.
        if (moved.bytes == 0) failWriting(error);
        // Keep what fitted, up to its last whole line, and say so.
        placed_ = true;
        wholeResult_ = false;
        (void)system::current().truncate(oldWritable_, moved.wholeLines);
        (void)system::current().sync(oldWritable_);
        throw writeFailed(path_, error.code);
    }
    placed_ = true;
    // The old tail goes (the file may also have grown since it was looked at).
    if (const system::Error error = system::current().truncate(oldWritable_, size)) {
        if (oldStatus_.size > size && !oldEmptied_) {
            tailLeft_ = true;
            throw oldTailNotCut(path_, error.code);
        }
        throw writeFailed(path_, error.code);
    }
    // On the disk, not only in the cache, before anyone is told it is done.
    if (const system::Error error = system::current().sync(oldWritable_)) throw writeFailed(path_, error.code);
    pending_.closeQuietly();
    system::FileStatus written;
    if (const system::Error error = system::current().statusOf(file_, written)) throw writeFailed(path_, error.code);
    checkStillNamed(written.identity);
}

// The old result opened for writing once it is to be written, not before:
// some file systems (overlay) copy a file whole when it is opened so.
system::Error ResultFile::openOldForWriting() {
    if (oldWritable_.isOpen()) return {};
    return system::current().reopenForWriting(file_, oldWritable_);
}

// Whether the result's folder is still where its path says. Where that
// can't be told, it is taken to be.
bool ResultFile::folderStillNamed() const {
    system::FileStatus open;
    if (!place_.folder.isOpen() || system::current().statusOf(place_.folder, open)) return true;
    system::FileStatus named;
    if (const system::Error looked = system::current().statusOf(place_.folderPath, named))
        return looked.kind != system::ErrorKind::NotFound;
    return named.identity == open.identity;
}

// A result removed, or its folder renamed, during the run was written where
// no one will find it: that is no success.
void ResultFile::checkStillNamed(const system::FileIdentity& written) const {
    // By the path, not the open folder: a folder renamed meanwhile still
    // holds the file, but not where the user will look.
    // Only a name that isn't there tells of another program; any other
    // failure to look says nothing of what the name holds.
    system::FileStatus named;
    if (const system::Error looked = system::current().statusOf(place_.path(), named)) {
        if (looked.kind != system::ErrorKind::NotFound) throw resultNotVerified(path_, looked.code);
        system::FileStatus folder;
        if (const system::Error gone = system::current().statusOf(place_.folderPath, folder)) {
            if (gone.kind != system::ErrorKind::NotFound) throw resultNotVerified(path_, gone.code);
            throw resultFolderGone(path_);
        }
        throw resultReplacedMeanwhile(path_);
    }
    if (!(named.identity == written)) throw resultReplacedMeanwhile(path_);
}

// The temporary file goes, and a result that only this run created, empty.
void ResultFile::discard() noexcept {
    // Closed first: a FUSE or network file system hides an open file that
    // loses its name under another name instead.
    pending_.closeQuietly();
    removePendingName();
    if (createdHere_ && !oldEmptied_) {
        oldWritable_.closeQuietly();
        file_.closeQuietly();
        removeQuietly(place_.name);
        createdHere_ = false;
    }
}

// Before the new lines took the result's place: what the user finds is what
// was there, unless a full disk had emptied it already.
void ResultFile::failWriting(const system::Error& error) {
    const bool existed = existedBefore_;
    discard();
    if (oldEmptied_) throw writeFailed(path_, error.code);
    throw writeFailedBeforeThePlace(path_, error.code, existed);
}

void ResultFile::close() {
    const bool replaced = way_ == Way::Replace && committed_;
    // The handle the lines went through: a network file system may tell a
    // failed write only when it is closed.
    system::File& result = replaced ? pending_ : oldWritable_.isOpen() ? oldWritable_ : file_;
    for (system::File* other : {&file_, &pending_, &oldWritable_})
        if (other != &result) other->closeQuietly();
    removePendingName();
    if (const system::Error error = result.close()) throw writeFailed(path_, error.code);
}

void ResultFile::closeQuietly() noexcept {
    pending_.closeQuietly();
    oldWritable_.closeQuietly();
    file_.closeQuietly();
    removePendingName();
}

void ResultFile::removePendingName() noexcept {
    if (pendingName_.empty()) return;
    removeQuietly(pendingName_);
    pendingName_.clear();
}

// Where memory has run out, even a name may not be had for the call (a
// system that works by paths): what stays goes as a killed run's would.
void ResultFile::removeQuietly(const std::filesystem::path& name) const noexcept {
    try {
        (void)system::current().removeAt(place_, name);
    } catch (const std::bad_alloc&) {}
}

}  // namespace removal
