#pragma once

// What the crash explorer's Recorder is on POSIX systems, a System of its own:
// every call goes to the platform's, and each one that changes what a power
// cut could leave behind is written down as an effect on the disk (effects.h),
// in the order the run made them. It can also play a full disk, and leave out
// one kind of sync (a file's before it takes the result's name, the folder's
// after, the old result's written in place), so that the explorer can be
// shown to catch a run that forgets one.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "effects.h"
#include "removal/system/system.h"

namespace crash_tests {

class RecordingSystem final : public removal::system::System {
public:
    RecordingSystem(removal::system::System& real, std::filesystem::path folder);

    // The folder's names and their files' bytes now: what is on the disk
    // before the run.
    Names names() const;
    std::map<Inode, std::string> contents() const;
    const std::vector<Effect>& effects() const { return effects_; }

    // Writes to files that weren't there before the run take at most `bytes`
    // in all, until a file that was there is emptied: a disk with no room
    // for the old result and the new lines both.
    void limitRoom(std::uint64_t bytes) { room_ = bytes; }
    void skip(SkippedSync sync) { skipped_ = sync; }

    using Error = removal::system::Error;
    using File = removal::system::File;
    using FileStatus = removal::system::FileStatus;
    using Place = removal::system::Place;
    using Path = std::filesystem::path;

    Error finalTarget(const Path& path, Path& target) override { return real_.finalTarget(path, target); }
    Error statusOf(const Path& path, FileStatus& status) override { return real_.statusOf(path, status); }
    Error statusOf(const File& file, FileStatus& status) override { return real_.statusOf(file, status); }
    bool identitiesAreReliable(const File& source, const File& result) noexcept override {
        return real_.identitiesAreReliable(source, result);
    }
    bool isPseudoFileSystem(const File& file) noexcept override { return real_.isPseudoFileSystem(file); }
    bool isPseudoFileSystem(const Path& path) override { return real_.isPseudoFileSystem(path); }
    bool forEachName(const Path& folder, const std::function<bool(const Path&)>& entry) override {
        return real_.forEachName(folder, entry);
    }
    Error openForReading(const Path& path, File& file) override { return real_.openForReading(path, file); }
    Error lockShared(File& file) noexcept override { return real_.lockShared(file); }
    Error allowWaiting(File& file) noexcept override { return real_.allowWaiting(file); }
    void adviseSequential(File& file) noexcept override { real_.adviseSequential(file); }
    Error readSome(File& file, char* buffer, std::size_t capacity, std::size_t& got) noexcept override {
        return real_.readSome(file, buffer, capacity, got);
    }
    Error readAt(const File& file, std::uint64_t offset, char* buffer, std::size_t capacity,
                 std::size_t& got) noexcept override {
        return real_.readAt(file, offset, buffer, capacity, got);
    }
    Error openUncached(const File& file, File& uncached) override { return real_.openUncached(file, uncached); }
    bool bytesInMemory(const File& file, std::uint64_t size) noexcept override {
        return real_.bytesInMemory(file, size);
    }
    Error lockExclusively(File& file) noexcept override { return real_.lockExclusively(file); }
    Error carryOverAttributes(const File& from, File& to) noexcept override {
        return real_.carryOverAttributes(from, to);
    }
    Error openPlace(const Path& path, Place& place, removal::system::RefusedLink& refused) override {
        return real_.openPlace(path, place, refused);
    }
    Error statusAt(const Place& place, FileStatus& status) override { return real_.statusAt(place, status); }
    Error foreignOwnerAt(const Place& place, std::string& owner) override { return real_.foreignOwnerAt(place, owner); }
    Error foreignOwnerAt(const Place& place, const File& opened, std::string& owner) override {
        return real_.foreignOwnerAt(place, opened, owner);
    }
    Error openExistingAt(const Place& place, File& file) override { return real_.openExistingAt(place, file); }
    Error reopenForWriting(const File& file, File& writable) override { return real_.reopenForWriting(file, writable); }
    Error carryOverOwner(const File& from, File& to) noexcept override { return real_.carryOverOwner(from, to); }
    Error giveNewFilePermissions(const Place& place, File& file) noexcept override {
        return real_.giveNewFilePermissions(place, file);
    }
    bool randomBytes(void* buffer, std::size_t size) noexcept override { return real_.randomBytes(buffer, size); }
    bool anotherProcessorIsIdle() noexcept override { return real_.anotherProcessorIsIdle(); }

    // What changes the disk.
    Error writeAll(File& file, const char* data, std::size_t size, std::size_t& written) noexcept override;
    Error writeAllAt(File& file, std::uint64_t offset, const char* data, std::size_t size,
                     std::size_t& written) noexcept override;
    Error truncate(File& file, std::uint64_t size) noexcept override;
    Error sync(File& file) noexcept override;
    void freeRange(File& file, std::uint64_t offset, std::uint64_t size) noexcept override;
    Error shareBlocks(const File& from, File& to, std::uint64_t size, std::uint64_t& shared) noexcept override;
    Error close(File& file) noexcept override { return real_.close(file); }

    // What changes the folder's names.
    Error openForWriting(const Path& path, File& file) override;
    Error openAnonymousFileIn(const Path& folder, File& file) override;
    Error createTemporaryFile(const Path& folder, const Path& stem, File& file, Path& name) override;
    Error replaceFile(const Path& from, const Path& to) override;
    Error removeFile(const Path& path) override;
    Error syncFolder(const Path& folder) override;
    Error openForWritingAt(const Place& place, bool create, File& file) override;
    Error createPrivateFile(const Place& place, File& file, Path& name) override;
    Error putInPlace(const Place& place, File& file, Path& name, File& old) override;
    Error removeAt(const Place& place, const Path& name) override;
    Error syncFolder(const Place& place) override;
    void removeStaleTemporaryFiles(const Place& place) noexcept override;

private:
    template <typename Call>
    auto renaming(const char* call, Call&& make);
    Error write(File& file, std::optional<std::uint64_t> at, const char* data, std::size_t size, std::size_t& written,
                const char* call) noexcept;
    void wroteBack(const File& file, std::uint64_t offset, std::uint64_t size, const char* call);
    bool syncSkipped(const File& file) const;
    Error folderSync(const char* call, const std::function<Error()>& make);

    removal::system::System& real_;
    std::filesystem::path folder_;
    mutable std::mutex mutex_;
    Names names_;                   // as the last call left them
    std::map<Inode, bool> before_;  // files there before the run
    std::vector<Effect> effects_;
    std::optional<std::uint64_t> room_;
    std::uint64_t used_ = 0;
    SkippedSync skipped_ = SkippedSync::None;
};

}  // namespace crash_tests
