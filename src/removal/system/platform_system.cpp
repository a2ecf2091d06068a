// The platform's System: each call forwarded to the platform's own function
// (platform_calls.h), so that posix/ and windows/ stay plain functions that
// call one another directly.

#include "removal/system/platform_calls.h"

#include <new>

namespace removal::system {

namespace {

namespace fs = std::filesystem;

// Holds no state: every override passes its arguments unchanged to the free function of the same
// name in removal::system and returns what that function returns, so code holding a System
// reference reaches the platform through one virtual call. The names match except close, which
// goes to closeFile; the overloaded pairs (statusOf, isPseudoFileSystem, foreignOwnerAt,
// syncFolder) pick the free function by the same argument types.
class PlatformSystem final : public System {
public:
    Error finalTarget(const fs::path& path, fs::path& target) override { return system::finalTarget(path, target); }
    // By path the POSIX function uses stat, which follows symbolic links; by open file it uses
    // fstat, so the answer describes what was opened even if the name now leads elsewhere.
    Error statusOf(const fs::path& path, FileStatus& status) override { return system::statusOf(path, status); }
    Error statusOf(const File& file, FileStatus& status) override { return system::statusOf(file, status); }
    bool identitiesAreReliable(const File& source, const File& result) noexcept override {
        return system::identitiesAreReliable(source, result);
    }
    bool isPseudoFileSystem(const File& file) noexcept override { return system::isPseudoFileSystem(file); }
    // When the path itself can't be examined, the POSIX function tries its parent folder (the
    // current folder for a bare name) and answers false if that fails too.
    bool isPseudoFileSystem(const fs::path& path) override { return system::isPseudoFileSystem(path); }
    // True means the folder opened, even when entry returned false to stop early; false only when
    // it couldn't be opened. Names come without the folder, and . and .. are skipped.
    bool forEachName(const fs::path& folder, const std::function<bool(const fs::path&)>& entry) override {
        return system::forEachName(folder, entry);
    }
    Error openForReading(const fs::path& path, File& file) override { return system::openForReading(path, file); }
    Error lockShared(File& file) noexcept override { return system::lockShared(file); }
    Error allowWaiting(File& file) noexcept override { return system::allowWaiting(file); }
    void adviseSequential(File& file) noexcept override { system::adviseSequential(file); }
    // One read: got may be less than capacity, and 0 at end of file. readAt instead loops until
    // capacity is filled or the file ends.
    Error readSome(File& file, char* buffer, std::size_t capacity, std::size_t& got) noexcept override {
        return system::readSome(file, buffer, capacity, got);
    }
    Error readAt(const File& file, std::uint64_t offset, char* buffer, std::size_t capacity,
                 std::size_t& got) noexcept override {
        return system::readAt(file, offset, buffer, capacity, got);
    }
    Error openUncached(const File& file, File& uncached) override { return system::openUncached(file, uncached); }
    bool bytesInMemory(const File& file, std::uint64_t size) noexcept override {
        return system::bytesInMemory(file, size);
    }
    Error openForWriting(const fs::path& path, File& file) override { return system::openForWriting(path, file); }
    Error lockExclusively(File& file) noexcept override { return system::lockExclusively(file); }
    // Loops until size bytes are out; a write that takes nothing reports NoRoom, and written tells
    // how many bytes went before any failure.
    Error writeAll(File& file, const char* data, std::size_t size, std::size_t& written) noexcept override {
        return system::writeAll(file, data, size, written);
    }
    Error writeAllAt(File& file, std::uint64_t offset, const char* data, std::size_t size,
                     std::size_t& written) noexcept override {
        return system::writeAllAt(file, offset, data, size, written);
    }
    Error truncate(File& file, std::uint64_t size) noexcept override { return system::truncate(file, size); }
    Error sync(File& file) noexcept override { return system::sync(file); }
    void freeRange(File& file, std::uint64_t offset, std::uint64_t size) noexcept override {
        system::freeRange(file, offset, size);
    }
    // shared may be less than size: when the kernel refuses an unaligned length, only whole blocks
    // are cloned and the caller must copy the rest. With a 4096-byte block and size 10000, shared
    // becomes 8192; with size 4096 or less nothing is shared and the refusal is returned.
    Error shareBlocks(const File& from, File& to, std::uint64_t size, std::uint64_t& shared) noexcept override {
        return system::shareBlocks(from, to, size, shared);
    }
    Error openAnonymousFileIn(const fs::path& folder, File& file) override {
        return system::openAnonymousFileIn(folder, file);
    }
    // A File that isn't open gives no error; otherwise the descriptor is released from file before
    // close, so the File counts as closed even when close fails.
    Error close(File& file) noexcept override { return system::closeFile(file); }
    Error createTemporaryFile(const fs::path& folder, const fs::path& stem, File& file, fs::path& name) override {
        return system::createTemporaryFile(folder, stem, file, name);
    }
    Error carryOverAttributes(const File& from, File& to) noexcept override {
        return system::carryOverAttributes(from, to);
    }
    Error replaceFile(const fs::path& from, const fs::path& to) override { return system::replaceFile(from, to); }
    Error removeFile(const fs::path& path) override { return system::removeFile(path); }
    Error syncFolder(const fs::path& folder) override { return system::syncFolder(folder); }
    Error openPlace(const fs::path& path, Place& place, RefusedLink& refused) override {
        return system::openPlace(path, place, refused);
    }
    Error statusAt(const Place& place, FileStatus& status) override { return system::statusAt(place, status); }
    Error foreignOwnerAt(const Place& place, std::string& owner) override {
        return system::foreignOwnerAt(place, owner);
    }
    Error foreignOwnerAt(const Place& place, const File& opened, std::string& owner) override {
        return system::foreignOwnerAt(place, opened, owner);
    }
    Error openForWritingAt(const Place& place, bool create, File& file) override {
        return system::openForWritingAt(place, create, file);
    }
    Error openExistingAt(const Place& place, File& file) override { return system::openExistingAt(place, file); }
    Error reopenForWriting(const File& file, File& writable) override {
        return system::reopenForWriting(file, writable);
    }
    Error createPrivateFile(const Place& place, File& file, fs::path& name) override {
        return system::createPrivateFile(place, file, name);
    }
    Error carryOverOwner(const File& from, File& to) noexcept override { return system::carryOverOwner(from, to); }
    Error giveNewFilePermissions(const Place& place, File& file) noexcept override {
        return system::giveNewFilePermissions(place, file);
    }
    Error putInPlace(const Place& place, File& file, fs::path& name, File& old) override {
        return system::putInPlace(place, file, name, old);
    }
    Error removeAt(const Place& place, const fs::path& name) override { return system::removeAt(place, name); }
    Error syncFolder(const Place& place) override { return system::syncFolder(place); }
    void removeStaleTemporaryFiles(const Place& place) noexcept override { system::removeStaleTemporaryFiles(place); }
    // False when getrandom fails or returns nothing; the buffer may then be partly filled.
    bool randomBytes(void* buffer, std::size_t size) noexcept override { return system::randomBytes(buffer, size); }
    bool anotherProcessorIsIdle() noexcept override { return system::anotherProcessorIsIdle(); }
};

}  // namespace

// The function-local static is built on the first call, once even if threads race to it, and every
// call returns the same object; placement new into raw storage registers no destructor for exit,
// and alignas gives the bytes PlatformSystem's alignment.
System& platformSystem() noexcept {
    // Never destroyed: files that static objects hold close through it at exit.
    alignas(PlatformSystem) static unsigned char room[sizeof(PlatformSystem)];
    static PlatformSystem* const platform = ::new (room) PlatformSystem();
    return *platform;
}

}  // namespace removal::system
