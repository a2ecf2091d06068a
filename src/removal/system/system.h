#pragma once

// The core's one seam to the operating system. Every call a run makes that
// touches a file goes through a System: the platform's own (posix/ or
// windows/, chosen at build time) unless a test puts another in its place
// for a while (UsingSystem), which then serves every thread of the runs made
// meanwhile. Nothing here throws: failures come back as values, and the
// layers above turn them into RunFailures. Calls that touch no file (texts,
// names, the working folder) are plain functions.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "removal/system/system_types.h"

namespace removal::system {

// The system's text for an error, Russian where it is known, always UTF-8.
std::string errorText(const Error& error);
// The same for one of the common errors by kind, where no code is at hand.
Error errorOfKind(ErrorKind kind) noexcept;
// Text from the window (UTF-8) as a path: the one place where it becomes one.
std::filesystem::path pathFromUtf8(std::string_view text);
// A path as UTF-8 for the user's eyes (bytes that aren't UTF-8 carried as they are).
std::string displayName(const std::filesystem::path& path);
// The folder the program works in; empty when it can't be told.
std::filesystem::path currentFolder();
// Whether a file's name may end in a space or a dot as given: Windows drops
// them where it makes the file (and has no name of spaces only).
[[nodiscard]] bool namesMayEndInSpaceOrDot() noexcept;
// The system's folder for temporary files (TMPDIR, else /tmp; GetTempPath).
std::filesystem::path temporaryFolder();
// A file name as the system compares names: as it is where letter case
// matters, in capitals where it doesn't (Windows), so that a pattern matches
// what the system would take for the same name.
std::filesystem::path::string_type comparableName(const std::filesystem::path::string_type& name);

class System {
public:
    System() = default;
    System(const System&) = delete;
    System& operator=(const System&) = delete;
    virtual ~System() = default;

    // --- Paths -------------------------------------------------------------

    // The file that `path` names once symbolic links are followed, the last of
    // them included: `path` itself when it is no link, the target (which need
    // not exist yet) when it is one. Fails only for a loop of links or an
    // unreadable one.
    virtual Error finalTarget(const std::filesystem::path& path, std::filesystem::path& target) = 0;

    // --- Looking at files --------------------------------------------------

    // Status of the file a path names, links followed.
    virtual Error statusOf(const std::filesystem::path& path, FileStatus& status) = 0;
    virtual Error statusOf(const File& file, FileStatus& status) = 0;
    // Whether the file systems of both files give every file an identity of
    // its own, so that two paths to one file are known to be one by it: local
    // file systems, and one overlay mount seen from inside. FUSE and network
    // file systems may show one file under different ones.
    [[nodiscard]] virtual bool identitiesAreReliable(const File& source, const File& result) noexcept = 0;
    // Whether the file lies on a pseudo file system (/proc, /sys...), whose
    // files are no place for a result.
    [[nodiscard]] virtual bool isPseudoFileSystem(const File& file) noexcept = 0;
    // The same for the file a path names or, when there is none, its folder.
    [[nodiscard]] virtual bool isPseudoFileSystem(const std::filesystem::path& path) = 0;
    // Calls `entry` with each name in `folder` (not "." or ".."), until it
    // returns false. False when the folder can't be read.
    [[nodiscard]] virtual bool forEachName(const std::filesystem::path& folder,
                                           const std::function<bool(const std::filesystem::path&)>& entry) = 0;

    // --- Reading -----------------------------------------------------------

    // Opens a source for reading: never waits for a FIFO's writer, and on
    // systems that can, keeps others from writing it meanwhile.
    virtual Error openForReading(const std::filesystem::path& path, File& file) = 0;
    // Lets others read the file but no one take it exclusively while it is
    // held (Busy when someone has); file systems without locks go on unlocked.
    virtual Error lockShared(File& file) noexcept = 0;
    // After the look at a freshly opened file: reads and writes may wait again.
    virtual Error allowWaiting(File& file) noexcept = 0;
    virtual void adviseSequential(File& file) noexcept = 0;
    // Up to `capacity` bytes; 0 at the end.
    virtual Error readSome(File& file, char* buffer, std::size_t capacity, std::size_t& got) noexcept = 0;
    // Up to `capacity` bytes from `offset`, without moving the file's
    // position; fewer only at the end. Safe from several threads at once.
    virtual Error readAt(const File& file, std::uint64_t offset, char* buffer, std::size_t capacity,
                         std::size_t& got) noexcept = 0;
    // A second handle on a regular file whose reads come from the file
    // itself, past what the system keeps in memory (a FUSE mount that caches
    // may hold bytes the file no longer has, and pages another program maps
    // stay there whatever it is told to forget); an error where the file
    // can't be read so. Its reads go into memory aligned to
    // `uncachedAlignment`, at offsets and in lengths that are multiples of it.
    virtual Error openUncached(const File& file, File& uncached) = 0;
    // Whether the file's bytes are in the system's cache, as far as samples
    // all through its first `size` bytes tell; false where that can't be told.
    [[nodiscard]] virtual bool bytesInMemory(const File& file, std::uint64_t size) noexcept = 0;

    // --- Writing -----------------------------------------------------------

    // Opens or creates a result for reading and writing (write only where it
    // may not be read), never waiting for a FIFO's reader.
    virtual Error openForWriting(const std::filesystem::path& path, File& file) = 0;
    // Takes the file for this program alone (a second run or another program
    // is told Busy). File systems without locks go on unlocked.
    virtual Error lockExclusively(File& file) noexcept = 0;
    // All `size` bytes at the file's position; `written` tells how many went.
    virtual Error writeAll(File& file, const char* data, std::size_t size, std::size_t& written) noexcept = 0;
    virtual Error writeAllAt(File& file, std::uint64_t offset, const char* data, std::size_t size,
                             std::size_t& written) noexcept = 0;
    virtual Error truncate(File& file, std::uint64_t size) noexcept = 0;
    // Onto the disk, not only into the cache.
    virtual Error sync(File& file) noexcept = 0;
    // Gives the blocks of a byte range back to the disk where the file system
    // can; the range then reads as zeros. Nothing happens where it can't.
    virtual void freeRange(File& file, std::uint64_t offset, std::uint64_t size) noexcept = 0;
    // Puts bytes 0 to `size` of `from` over the same bytes of `to` by sharing
    // `from`'s blocks, as copy-on-write file systems can: no room is needed
    // for them. `shared` tells how many went: all, or the whole blocks before
    // a last one that the file system shares only at the end of `to`.
    // Unsupported where the two files' file systems can't share blocks;
    // nothing went then.
    virtual Error shareBlocks(const File& from, File& to, std::uint64_t size, std::uint64_t& shared) noexcept = 0;
    // A file without a name, for reading and writing, gone when closed, in
    // `folder` (named for a moment where its file system has no nameless files).
    virtual Error openAnonymousFileIn(const std::filesystem::path& folder, File& file) = 0;
    // Lets go of an open file (File::close comes here). The file is closed
    // afterwards whatever this returns: never closed twice.
    virtual Error close(File& file) noexcept = 0;

    // --- Replacing a file whole ---------------------------------------------

    // A new file in `folder` under a fresh name that begins with `stem`, for
    // reading and writing, with the permissions a new file gets there; `name`
    // gets its path.
    virtual Error createTemporaryFile(const std::filesystem::path& folder, const std::filesystem::path& stem,
                                      File& file, std::filesystem::path& name) = 0;
    // Gives `to` the permissions, owner, group and extended attributes
    // (access control lists among them) of `from`, exactly: an ACL that `to`
    // inherited from its folder goes. An error when any of them can't be kept
    // (but for file capabilities, which only some may set); what the file
    // system doesn't have at all is no error.
    virtual Error carryOverAttributes(const File& from, File& to) noexcept = 0;
    // Puts the file named `from` under the name `to` in one step, replacing
    // the file `to` named: at every moment `to` names the one or the other.
    // Both names lie in one folder.
    virtual Error replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    virtual Error removeFile(const std::filesystem::path& path) = 0;
    // The folder's names onto the disk (after a file was put in it under a
    // new name). Where folders can't be synced that way it does nothing.
    virtual Error syncFolder(const std::filesystem::path& folder) = 0;

    // --- The result's place -------------------------------------------------

    // Opens the folder of the file that `path` names once symbolic links are
    // followed, the last of them included, and names the file in it. A link
    // is followed only where the kernel would follow it with its protection
    // of shared folders on, whatever the machine's setting; a link that isn't
    // comes back in `refused` (with AccessDenied).
    virtual Error openPlace(const std::filesystem::path& path, Place& place, RefusedLink& refused) = 0;
    // Status of the file at the place, a link not followed.
    virtual Error statusAt(const Place& place, FileStatus& status) = 0;
    // The owner of the file at the place where the run must neither write
    // nor replace it, as the kernel's protection of shared folders has it
    // whatever the machine's setting: in a folder where anyone may write and
    // only owners may remove, a regular file or a FIFO of a user who is
    // neither this one nor the folder's owner. Empty where the file may be
    // written. The second asks it of `opened`, the file as opened from the
    // place.
    virtual Error foreignOwnerAt(const Place& place, std::string& owner) = 0;
    virtual Error foreignOwnerAt(const Place& place, const File& opened, std::string& owner) = 0;
    // Opens the file at the place for writing as openForWriting does, but
    // never through a symbolic link put there since the look; `create` makes
    // it only where no file of that name is.
    virtual Error openForWritingAt(const Place& place, bool create, File& file) = 0;
    // Opens the file at the place for what a run does before it writes
    // (looks, the lock, the comparison with the source) without opening it
    // for writing where the system can: a file system that copies a file to
    // write it (overlay) then copies nothing for a run that is refused. Fails
    // as openForWritingAt does where this user may not write the file.
    virtual Error openExistingAt(const Place& place, File& file) = 0;
    // The file that `file` is, opened once more for writing; `file` keeps its lock.
    virtual Error reopenForWriting(const File& file, File& writable) = 0;
    // A new file in the place's folder, for reading and writing, that no one
    // else can open: without a name where the file system allows (`name`
    // empty then), else under a short fresh name, created for this user alone.
    virtual Error createPrivateFile(const Place& place, File& file, std::filesystem::path& name) = 0;
    // Gives a new file the owner and group of `from`, where this user may.
    virtual Error carryOverOwner(const File& from, File& to) noexcept = 0;
    // Gives a new file what a file made under the place's name would have
    // had: the permissions a new file gets there (its default ACL, else the
    // umask).
    virtual Error giveNewFilePermissions(const Place& place, File& file) noexcept = 0;
    // Puts `file` under the place's name in one step, replacing what it
    // named: `old`, open. Where `old` is closed (the name was free when looked
    // at), it takes the name only where it is still free, and fails
    // otherwise: a file put there since was never looked at. A file without
    // a name first gets a short one in the same folder (`name` tells it, for
    // removal after a failure). `old`, the file replaced, stays open and
    // locked until the new one has the name, where the system can rename
    // over an open file (else it is closed first).
    virtual Error putInPlace(const Place& place, File& file, std::filesystem::path& name, File& old) = 0;
    virtual Error removeAt(const Place& place, const std::filesystem::path& name) = 0;
    virtual Error syncFolder(const Place& place) = 0;
    // Removes the temporary files that runs killed in the place's folder
    // left, those that no live run holds. Quiet: what can't go stays.
    virtual void removeStaleTemporaryFiles(const Place& place) noexcept = 0;

    // --- The machine -------------------------------------------------------

    // Fills `size` bytes from the system's random source; false where it has none.
    [[nodiscard]] virtual bool randomBytes(void* buffer, std::size_t size) noexcept = 0;
    // Whether a processor that this process may use stands idle besides the
    // one it runs on.
    [[nodiscard]] virtual bool anotherProcessorIsIdle() noexcept = 0;
};

// The platform's own System.
System& platformSystem() noexcept;

namespace detail {
inline std::atomic<System*> chosenSystem{nullptr};
}  // namespace detail

// The System that runs use now: the platform's, or the one a test put in.
inline System& current() noexcept {
    System* chosen = detail::chosenSystem.load(std::memory_order_acquire);
    return chosen != nullptr ? *chosen : platformSystem();
}

// Puts `system` in the platform's place for as long as it lives, for every
// thread; the one before comes back after. Tests only: the program never
// makes one. `system` must outlive every file opened meanwhile.
class UsingSystem {
public:
    explicit UsingSystem(System& system) noexcept
        : previous_(detail::chosenSystem.exchange(&system, std::memory_order_acq_rel)) {}
    ~UsingSystem() { detail::chosenSystem.store(previous_, std::memory_order_release); }
    UsingSystem(const UsingSystem&) = delete;
    UsingSystem& operator=(const UsingSystem&) = delete;

private:
    System* previous_;
};

}  // namespace removal::system
