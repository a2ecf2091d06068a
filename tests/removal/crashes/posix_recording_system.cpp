/*
 * Forwards calls to a real System and logs, as Effects in the order they happen, each call that
 * changes the bytes or the names in a watched folder. Writes, truncations, syncs, freed ranges and
 * shared blocks each add an effect when they take hold. Calls that may create, rename or remove a
 * file go through renaming, which lists the folder again after the call and records how it differs
 * from the names last seen. One mutex guards names_, effects_ and the room counters. The inodes
 * listed at construction form before_, which decides both where the room limit applies and which
 * syncs skip() drops.
 */
#include "posix_recording_system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace crash_tests {

namespace {

using removal::system::Error;
using removal::system::ErrorKind;

// The File's handle is taken to be a POSIX descriptor; fstat, lseek and pread below all use it.
int fdOf(const removal::system::File& file) { return static_cast<int>(file.handle()); }

// Yields 0 when fstat fails, so the failure is not reported as an error.
Inode inodeOf(const removal::system::File& file) {
    struct stat status {};
    return ::fstat(fdOf(file), &status) == 0 ? status.st_ino : 0;
}

// Maps each regular file's name in the folder to its inode. lstat does not follow links, so
// symbolic links and subfolders are left out. The error_code form of the iterator gives an empty
// map for a missing or unreadable folder instead of throwing.
Names listNames(const std::filesystem::path& folder) {
    Names names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        struct stat status {};
        if (::lstat(entry.path().c_str(), &status) == 0 && S_ISREG(status.st_mode))
            names[entry.path().filename().string()] = status.st_ino;
    }
    return names;
}

}  // namespace

RecordingSystem::RecordingSystem(removal::system::System& real, std::filesystem::path folder)
    : real_(real), folder_(std::move(folder)), names_(listNames(folder_)) {
    // Every inode named at construction counts as old for the whole run, even after it loses its
    // name.
    for (const auto& [name, inode] : names_) before_[inode] = true;
}

Names RecordingSystem::names() const {
    // Returns a copy taken under the lock, so the caller never sees names_ while a call is
    // changing it.
    const std::lock_guard lock(mutex_);
    return names_;
}

// The names are copied under the lock, and the lock is released before contentsOf reads the files.
std::map<Inode, std::string> RecordingSystem::contents() const { return contentsOf(folder_, names()); }

// A call that may change the folder's names, and what it changed, as one effect.
template <typename Call>
auto RecordingSystem::renaming(const char* call, Call&& make) {
    // The lock is held across the call and the new listing, so no other recorded call can change
    // names in between and have its change credited to this one.
    const std::lock_guard lock(mutex_);
    // The call runs first and its answer is returned unchanged. A failed call is still compared,
    // because it may have changed names before failing.
    auto answer = make();
    const Names now = listNames(folder_);
    Effect effect;
    effect.kind = Effect::Kind::Rename;
    effect.call = call;
    // For example, with names_ {a:5} and now {a:7, b:9}, the effect gets (a,7) and (b,9). A name
    // that has disappeared gets (name, nullopt).
    for (const auto& [name, inode] : now) {
        const auto was = names_.find(name);
        if (was == names_.end() || was->second != inode) effect.names.emplace_back(name, inode);
    }
    for (const auto& [name, inode] : names_)
        if (!now.contains(name)) effect.names.emplace_back(name, std::nullopt);
    // A call that left the names as they were, such as opening an existing file, adds no effect.
    // names_ is still replaced below.
    if (!effect.names.empty()) effects_.push_back(std::move(effect));
    names_ = now;
    return answer;
}

// Without `at`, the offset recorded is the file position before the write, read with a zero lseek.
Error RecordingSystem::write(File& file, std::optional<std::uint64_t> at, const char* data, std::size_t size,
                             std::size_t& written, const char* call) noexcept {
    const std::lock_guard lock(mutex_);
    const Inode inode = inodeOf(file);
    const std::uint64_t offset = at ? *at : static_cast<std::uint64_t>(::lseek(fdOf(file), 0, SEEK_CUR));
    std::size_t allowed = size;
    // Only files that were not there before the run count against the room. Writes to old files
    // always go through whole.
    const bool limited = room_ && !before_.contains(inode);
    // For example, with room 100, used 70 and size 50, allowed is 30.
    if (limited) allowed = static_cast<std::size_t>(std::min<std::uint64_t>(size, *room_ - used_));
    Error error;
    // When no room is left the real System is not called at all, and written is reported as 0.
    if (allowed > 0)
        error = at ? real_.writeAllAt(file, *at, data, allowed, written) : real_.writeAll(file, data, allowed, written);
    else
        written = 0;
    if (limited) used_ += written;
    // The effect holds only the first `written` bytes of data, which are what actually reached the
    // file.
    if (written > 0) {
        Effect effect;
        effect.kind = Effect::Kind::Write;
        effect.inode = inode;
        effect.offset = offset;
        effect.bytes.assign(data, written);
        effect.call = call;
        effects_.push_back(std::move(effect));
    }
    // A write cut short by the room returns NoRoom even though its first bytes were written and
    // recorded. With the example above, 30 bytes are written and NoRoom is returned.
    if (!error && allowed < size) return removal::system::errorOfKind(ErrorKind::NoRoom);
    return error;
}

Error RecordingSystem::writeAll(File& file, const char* data, std::size_t size, std::size_t& written) noexcept {
    return write(file, std::nullopt, data, size, written, "writeAll");
}

Error RecordingSystem::writeAllAt(File& file, std::uint64_t offset, const char* data, std::size_t size,
                                  std::size_t& written) noexcept {
    return write(file, offset, data, size, written, "writeAllAt");
}

Error RecordingSystem::truncate(File& file, std::uint64_t size) noexcept {
    const std::lock_guard lock(mutex_);
    // A failed truncate returns its error and adds no effect.
    const Error error = real_.truncate(file, size);
    if (error) return error;
    // The inode is read after the truncate, from the same descriptor.
    const Inode inode = inodeOf(file);
    // An old file emptied: its blocks are free for the new lines.
    if (size == 0 && before_.contains(inode)) room_.reset();
    // Every successful truncate adds an effect, whatever the size, and whether or not it lifted
    // the room limit.
    Effect effect;
    effect.kind = Effect::Kind::SetSize;
    effect.inode = inode;
    effect.size = size;
    effect.call = "truncate";
    effects_.push_back(std::move(effect));
    return error;
}

// The bytes a call left in a range of the file, read back: what it did,
// whatever the file system made of it.
void RecordingSystem::wroteBack(const File& file, std::uint64_t offset, std::uint64_t size, const char* call) {
    // Callers already hold mutex_. If fstat or pread fails, or if pread reads nothing, no effect
    // is added.
    struct stat status {};
    if (::fstat(fdOf(file), &status) != 0) return;
    // The range is clipped to the file's size. For example, with offset 100, size 50 and a
    // 120-byte file, 20 bytes are read back. A range that starts at or past the end records
    // nothing.
    const auto end = std::min<std::uint64_t>(offset + size, static_cast<std::uint64_t>(status.st_size));
    if (end <= offset) return;
    Effect effect;
    effect.kind = Effect::Kind::Write;
    effect.inode = status.st_ino;
    effect.offset = offset;
    effect.bytes.resize(end - offset);
    const ssize_t got = ::pread(fdOf(file), effect.bytes.data(), effect.bytes.size(), static_cast<off_t>(offset));
    if (got <= 0) return;
    // A short read trims the bytes, so the effect holds only what was read.
    effect.bytes.resize(static_cast<std::size_t>(got));
    effect.call = call;
    effects_.push_back(std::move(effect));
}

void RecordingSystem::freeRange(File& file, std::uint64_t offset, std::uint64_t size) noexcept {
    const std::lock_guard lock(mutex_);
    // freeRange reports no error. What the range now reads, zeros or otherwise, is taken from the
    // file rather than assumed.
    real_.freeRange(file, offset, size);
    wroteBack(file, offset, size, "freeRange");
}

Error RecordingSystem::shareBlocks(const File& from, File& to, std::uint64_t size, std::uint64_t& shared) noexcept {
    const std::lock_guard lock(mutex_);
    const Error error = real_.shareBlocks(from, to, size, shared);
    // Any shared bytes are recorded even when an error comes back, so partial sharing still shows.
    // The read starts at offset 0 of `to`.
    if (shared > 0) wroteBack(to, 0, shared, "shareBlocks");
    return error;
}

// Old means named before the run. NewFileBeforeRename drops every sync of a new file, and
// InPlaceResult drops every sync of an old file. FolderAfterRename is handled in folderSync.
bool RecordingSystem::syncSkipped(const File& file) const {
    const bool old = before_.contains(inodeOf(file));
    return (skipped_ == SkippedSync::NewFileBeforeRename && !old) || (skipped_ == SkippedSync::InPlaceResult && old);
}

Error RecordingSystem::sync(File& file) noexcept {
    const std::lock_guard lock(mutex_);
    // A dropped sync reports success and adds no effect, so the run goes on as if it had synced.
    if (syncSkipped(file)) return {};
    const Error error = real_.sync(file);
    if (error) return error;
    Effect effect;
    effect.kind = Effect::Kind::SyncFile;
    effect.inode = inodeOf(file);
    effect.call = "sync";
    effects_.push_back(std::move(effect));
    return error;
}

Error RecordingSystem::folderSync(const char* call, const std::function<Error()>& make) {
    const std::lock_guard lock(mutex_);
    // Both syncFolder overloads come here. Under FolderAfterRename every folder sync is dropped,
    // reported as success, and adds no effect.
    if (skipped_ == SkippedSync::FolderAfterRename) return {};
    const Error error = make();
    // A failed folder sync returns its error and adds no effect.
    if (error) return error;
    Effect effect;
    effect.kind = Effect::Kind::SyncFolder;
    effect.call = call;
    effects_.push_back(std::move(effect));
    return error;
}

Error RecordingSystem::syncFolder(const Path& folder) {
    return folderSync("syncFolder(path)", [&] { return real_.syncFolder(folder); });
}
Error RecordingSystem::syncFolder(const Place& place) {
    return folderSync("syncFolder(place)", [&] { return real_.syncFolder(place); });
}

Error RecordingSystem::openForWriting(const Path& path, File& file) {
    // Opening for writing may create a name, so it is compared like a rename. The same applies to
    // each creating, moving and removing call below.
    return renaming("openForWriting", [&] { return real_.openForWriting(path, file); });
}
Error RecordingSystem::openAnonymousFileIn(const Path& folder, File& file) {
    return renaming("openAnonymousFileIn", [&] { return real_.openAnonymousFileIn(folder, file); });
}
Error RecordingSystem::createTemporaryFile(const Path& folder, const Path& stem, File& file, Path& name) {
    return renaming("createTemporaryFile", [&] { return real_.createTemporaryFile(folder, stem, file, name); });
}
Error RecordingSystem::replaceFile(const Path& from, const Path& to) {
    return renaming("replaceFile", [&] { return real_.replaceFile(from, to); });
}
Error RecordingSystem::removeFile(const Path& path) {
    return renaming("removeFile", [&] { return real_.removeFile(path); });
}
Error RecordingSystem::openForWritingAt(const Place& place, bool create, File& file) {
    return renaming("openForWritingAt", [&] { return real_.openForWritingAt(place, create, file); });
}
Error RecordingSystem::createPrivateFile(const Place& place, File& file, Path& name) {
    return renaming("createPrivateFile", [&] { return real_.createPrivateFile(place, file, name); });
}
Error RecordingSystem::putInPlace(const Place& place, File& file, Path& name, File& old) {
    return renaming("putInPlace", [&] { return real_.putInPlace(place, file, name, old); });
}
Error RecordingSystem::removeAt(const Place& place, const Path& name) {
    return renaming("removeAt", [&] { return real_.removeAt(place, name); });
}
void RecordingSystem::removeStaleTemporaryFiles(const Place& place) noexcept {
    // The real call returns nothing. The lambda returns 0 so that renaming has an answer, which is
    // then thrown away.
    renaming("removeStaleTemporaryFiles", [&] {
        real_.removeStaleTemporaryFiles(place);
        return 0;
    });
}

namespace {

// The platform's System, recorded; it is the System the run goes through.
class PosixRecorder final : public Recorder {
public:
    // skip and limitRoom are set in the constructor, before the run can reach system().
    PosixRecorder(const std::filesystem::path& folder, const RecordedRun& run)
        : recording_(removal::system::platformSystem(), folder) {
        recording_.skip(run.skipped);
        if (run.room) recording_.limitRoom(*run.room);
    }
    // All of the run's calls go through the recording, which passes them on to the platform's
    // System.
    removal::system::System& system() override { return recording_; }
    Names names() const override { return recording_.names(); }
    std::map<Inode, std::string> contents() const override { return recording_.contents(); }
    const std::vector<Effect>& effects() const override { return recording_.effects(); }

private:
    RecordingSystem recording_;
};

}  // namespace

std::unique_ptr<Recorder> startRecording(const std::filesystem::path& folder, const RecordedRun& run) {
    // Each call makes a new RecordingSystem, which lists the folder afresh.
    return std::make_unique<PosixRecorder>(folder, run);
}

}  // namespace crash_tests
