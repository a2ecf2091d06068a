// The seam for the fault runs: each call goes to the platform's System
// unless the fault plan has it fail. Calls that touch no file aren't the
// System's and pass by uncounted; calls that answer with a bool fail as
// false, calls without an answer fail as doing nothing.
#include "faulty_system.h"

#include "fault_plan.h"

namespace removal_tests {

namespace {

using removal::system::Error;
using removal::system::File;
using removal::system::FileStatus;
using removal::system::Place;
using removal::system::RefusedLink;

// Asks the fault plan about the call by its name before anything else. When the plan hands back an
// Error, that error is returned and the real System is never called, so the real call's output
// arguments are left as the caller passed them. Otherwise the real call's own Error is returned
// unchanged, so a run with no faults behaves as the platform does.
template <typename Call>
Error counted(const char* name, Call call) {
    if (const std::optional<Error> error = faultPlan().admit(name)) return *error;
    return call();
}

// Any answer the plan gives makes the call report false. The Error it carries is dropped, since a
// bool has no room for it, and the real call is skipped entirely.
template <typename Call>
bool countedBool(const char* name, Call call) {
    if (faultPlan().admit(name)) return false;
    return call();
}

// An admitted fault skips the real call, so its effect simply does not happen. Examples are advice
// not given, a range not freed, or stale temporaries left where they are. The caller gets no sign
// of this, since there is no answer to carry one.
template <typename Call>
void countedVoid(const char* name, Call call) {
    if (faultPlan().admit(name)) return;
    call();
}

// Each override forwards to real_ through the helper that matches its return kind. Overloads get
// distinct plan names, such as "statusOf(path)" and "statusOf(file)", so a plan can fail one
// overload while the other still passes.
class FaultySystem final : public removal::system::System {
public:
    // Keeps only a reference, so the wrapped System must stay alive as long as this wrapper is
    // used.
    explicit FaultySystem(System& real) : real_(real) {}

    Error finalTarget(const std::filesystem::path& path, std::filesystem::path& target) override {
        return counted("finalTarget", [&] { return real_.finalTarget(path, target); });
    }
    Error statusOf(const std::filesystem::path& path, FileStatus& status) override {
        return counted("statusOf(path)", [&] { return real_.statusOf(path, status); });
    }
    Error statusOf(const File& file, FileStatus& status) override {
        return counted("statusOf(file)", [&] { return real_.statusOf(file, status); });
    }
    bool identitiesAreReliable(const File& source, const File& result) noexcept override {
        return countedBool("identitiesAreReliable", [&] { return real_.identitiesAreReliable(source, result); });
    }
    bool isPseudoFileSystem(const File& file) noexcept override {
        return countedBool("isPseudoFileSystem(file)", [&] { return real_.isPseudoFileSystem(file); });
    }
    bool isPseudoFileSystem(const std::filesystem::path& path) override {
        return countedBool("isPseudoFileSystem(path)", [&] { return real_.isPseudoFileSystem(path); });
    }
    // The entry callback goes to the real call untouched. When a fault is admitted, the folder is
    // never listed and the callback never runs, and the caller just sees false.
    bool forEachName(const std::filesystem::path& folder,
                     const std::function<bool(const std::filesystem::path&)>& entry) override {
        return countedBool("forEachName", [&] { return real_.forEachName(folder, entry); });
    }
    Error openForReading(const std::filesystem::path& path, File& file) override {
        return counted("openForReading", [&] { return real_.openForReading(path, file); });
    }
    Error lockShared(File& file) noexcept override {
        return counted("lockShared", [&] { return real_.lockShared(file); });
    }
    Error allowWaiting(File& file) noexcept override {
        return counted("allowWaiting", [&] { return real_.allowWaiting(file); });
    }
    void adviseSequential(File& file) noexcept override {
        countedVoid("adviseSequential", [&] { real_.adviseSequential(file); });
    }
    Error readSome(File& file, char* buffer, std::size_t capacity, std::size_t& got) noexcept override {
        // Zeroed before the plan is asked, so a caller that meets an injected fault reads a count
        // of zero bytes rather than whatever the variable held before.
        got = 0;
        return counted("readSome", [&] { return real_.readSome(file, buffer, capacity, got); });
    }
    Error readAt(const File& file, std::uint64_t offset, char* buffer, std::size_t capacity,
                 std::size_t& got) noexcept override {
        // Reset for the same reason as in readSome: an injected fault must report no bytes read at
        // the given offset.
        got = 0;
        return counted("readAt", [&] { return real_.readAt(file, offset, buffer, capacity, got); });
    }
    Error openUncached(const File& file, File& uncached) override {
        return counted("openUncached", [&] { return real_.openUncached(file, uncached); });
    }
    bool bytesInMemory(const File& file, std::uint64_t size) noexcept override {
        return countedBool("bytesInMemory", [&] { return real_.bytesInMemory(file, size); });
    }
    Error openForWriting(const std::filesystem::path& path, File& file) override {
        return counted("openForWriting", [&] { return real_.openForWriting(path, file); });
    }
    Error lockExclusively(File& file) noexcept override {
        return counted("lockExclusively", [&] { return real_.lockExclusively(file); });
    }
    Error writeAll(File& file, const char* data, std::size_t size, std::size_t& written) noexcept override {
        // Cleared first so an injected failure reports nothing written. Without this, a caller
        // could take a stale count as a partial write.
        written = 0;
        return counted("writeAll", [&] { return real_.writeAll(file, data, size, written); });
    }
    Error writeAllAt(File& file, std::uint64_t offset, const char* data, std::size_t size,
                     std::size_t& written) noexcept override {
        // Same reset as writeAll, for the positioned write.
        written = 0;
        return counted("writeAllAt", [&] { return real_.writeAllAt(file, offset, data, size, written); });
    }
    Error truncate(File& file, std::uint64_t size) noexcept override {
        return counted("truncate", [&] { return real_.truncate(file, size); });
    }
    Error sync(File& file) noexcept override {
        return counted("sync", [&] { return real_.sync(file); });
    }
    void freeRange(File& file, std::uint64_t offset, std::uint64_t size) noexcept override {
        countedVoid("freeRange", [&] { real_.freeRange(file, offset, size); });
    }
    Error shareBlocks(const File& from, File& to, std::uint64_t size, std::uint64_t& shared) noexcept override {
        // Cleared so that a fault reports no blocks shared, which leaves the caller to copy the
        // whole size some other way if it does so.
        shared = 0;
        return counted("shareBlocks", [&] { return real_.shareBlocks(from, to, size, shared); });
    }
    Error openAnonymousFileIn(const std::filesystem::path& folder, File& file) override {
        return counted("openAnonymousFileIn", [&] { return real_.openAnonymousFileIn(folder, file); });
    }
    Error createTemporaryFile(const std::filesystem::path& folder, const std::filesystem::path& stem, File& file,
                              std::filesystem::path& name) override {
        return counted("createTemporaryFile", [&] { return real_.createTemporaryFile(folder, stem, file, name); });
    }
    Error carryOverAttributes(const File& from, File& to) noexcept override {
        return counted("carryOverAttributes", [&] { return real_.carryOverAttributes(from, to); });
    }
    Error replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return counted("replaceFile", [&] { return real_.replaceFile(from, to); });
    }
    Error removeFile(const std::filesystem::path& path) override {
        return counted("removeFile", [&] { return real_.removeFile(path); });
    }
    Error syncFolder(const std::filesystem::path& folder) override {
        return counted("syncFolder(path)", [&] { return real_.syncFolder(folder); });
    }
    Error openPlace(const std::filesystem::path& path, Place& place, RefusedLink& refused) override {
        return counted("openPlace", [&] { return real_.openPlace(path, place, refused); });
    }
    Error statusAt(const Place& place, FileStatus& status) override {
        return counted("statusAt", [&] { return real_.statusAt(place, status); });
    }
    Error foreignOwnerAt(const Place& place, std::string& owner) override {
        // The two foreignOwnerAt overloads are told apart in the plan as "(name)" and "(file)".
        return counted("foreignOwnerAt(name)", [&] { return real_.foreignOwnerAt(place, owner); });
    }
    Error foreignOwnerAt(const Place& place, const File& opened, std::string& owner) override {
        return counted("foreignOwnerAt(file)", [&] { return real_.foreignOwnerAt(place, opened, owner); });
    }
    Error openForWritingAt(const Place& place, bool create, File& file) override {
        return counted("openForWritingAt", [&] { return real_.openForWritingAt(place, create, file); });
    }
    Error openExistingAt(const Place& place, File& file) override {
        return counted("openExistingAt", [&] { return real_.openExistingAt(place, file); });
    }
    Error reopenForWriting(const File& file, File& writable) override {
        return counted("reopenForWriting", [&] { return real_.reopenForWriting(file, writable); });
    }
    Error createPrivateFile(const Place& place, File& file, std::filesystem::path& name) override {
        return counted("createPrivateFile", [&] { return real_.createPrivateFile(place, file, name); });
    }
    Error carryOverOwner(const File& from, File& to) noexcept override {
        return counted("carryOverOwner", [&] { return real_.carryOverOwner(from, to); });
    }
    Error giveNewFilePermissions(const Place& place, File& file) noexcept override {
        return counted("giveNewFilePermissions", [&] { return real_.giveNewFilePermissions(place, file); });
    }
    Error putInPlace(const Place& place, File& file, std::filesystem::path& name, File& old) override {
        return counted("putInPlace", [&] { return real_.putInPlace(place, file, name, old); });
    }
    Error removeAt(const Place& place, const std::filesystem::path& name) override {
        return counted("removeAt", [&] { return real_.removeAt(place, name); });
    }
    Error syncFolder(const Place& place) override {
        // This overload's plan name differs from the path overload's, so folder syncs through a
        // Place can fail on their own.
        return counted("syncFolder(place)", [&] { return real_.syncFolder(place); });
    }
    void removeStaleTemporaryFiles(const Place& place) noexcept override {
        countedVoid("removeStaleTemporaryFiles", [&] { real_.removeStaleTemporaryFiles(place); });
    }
    bool randomBytes(void* buffer, std::size_t size) noexcept override {
        // An admitted fault makes this answer false, and the buffer is left as the caller passed
        // it.
        return countedBool("randomBytes", [&] { return real_.randomBytes(buffer, size); });
    }
    bool anotherProcessorIsIdle() noexcept override {
        // Counted like the other bool calls: an admitted fault answers false without asking the
        // real System.
        return countedBool("anotherProcessorIsIdle", [&] { return real_.anotherProcessorIsIdle(); });
    }
    // The file goes whatever the plan says, as a dead process's files do;
    // a failing close only tells the run so.
    Error close(File& file) noexcept override {
        // The plan is asked before the real close, in the same order the helpers use. The real
        // close then runs either way, so the File is released even when a failure is reported.
        const std::optional<Error> fault = faultPlan().admit("close");
        const Error closed = real_.close(file);
        // An admitted fault replaces whatever the real close returned, including success. Only
        // when no fault is admitted does the real close's own Error come back.
        return fault ? *fault : closed;
    }

private:
    // Not owned; bound once in the constructor and never rebound.
    System& real_;
};

}  // namespace

// A function-local static is built once, on the first call, and C++ makes that start-up safe
// across threads. Every later call returns the same wrapper, so one fault plan governs every
// caller that uses it.
removal::system::System& faultySystem() {
    // Holds the platform System by reference for the rest of the program, so that object must live
    // at least as long as this static.
    static FaultySystem faulty(removal::system::platformSystem());
    return faulty;
}

}  // namespace removal_tests
