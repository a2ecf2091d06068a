#pragma once

// The core's one seam to the operating system. Every question the core asks
// the system goes through here; the implementation for the platform is
// chosen at build time (posix/ or windows/). Nothing here throws: failures
// come back as values, and the layers above turn them into RunFailures.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace removal::system {

// What went wrong, as far as the core needs to tell it apart. `code` is the
// system's own number (errno, or GetLastError on Windows), for its text.
enum class ErrorKind {
    None,
    NotFound,          // no such file, or no such folder on the way
    IsFolder,          // a folder where a file was asked for
    NoReader,          // a pipe that nobody reads
    AccessDenied,
    NoRoom,            // disk full, quota, file-size limit
    Busy,              // locked or held by another program
    OutOfMemory,
    Unsupported,       // the file system can't do it
    Other,
};

struct Error {
    ErrorKind kind = ErrorKind::None;
    int code = 0;
    explicit operator bool() const noexcept { return kind != ErrorKind::None; }
    friend bool operator==(const Error&, const Error&) = default;
};

// The system's text for an error, Russian where it is known, always UTF-8.
std::string errorText(const Error& error);
// The same for one of the common errors by kind, where no code is at hand.
Error errorOfKind(ErrorKind kind) noexcept;

enum class FileKind { Regular, Folder, Pipe, Socket, CharacterDevice, BlockDevice, Other };

// What makes a file itself, whatever name it is reached by.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t fileLow = 0;
    std::uint64_t fileHigh = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct FileStatus {
    FileKind kind = FileKind::Other;
    std::uint64_t size = 0;
    FileIdentity identity;
    std::int64_t modifiedNanoseconds = 0;
    // Names the file has (hard links); 1 where the system can't tell.
    std::uint64_t links = 1;
    // Hidden or a system file, where the system has such marks.
    bool hiddenOrSystem = false;
};

// One open file, owned: closed when it goes, so that no failure path can
// leak an open source or result.
class File {
public:
    using Handle = std::intptr_t;
    static constexpr Handle closed = -1;

    File() = default;
    explicit File(Handle handle) noexcept : handle_(handle) {}
    File(File&& other) noexcept : handle_(other.release()) {}
    File& operator=(File&& other) noexcept {
        if (this != &other) {
            closeQuietly();
            handle_ = other.release();
        }
        return *this;
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() { closeQuietly(); }

    bool isOpen() const noexcept { return handle_ != closed; }
    Handle handle() const noexcept { return handle_; }
    Handle release() noexcept {
        const Handle handle = handle_;
        handle_ = closed;
        return handle;
    }
    // The file is gone afterwards whatever this returns: never closed twice.
    Error close() noexcept;
    void closeQuietly() noexcept { (void)close(); }

private:
    Handle handle_ = closed;
};

// --- Paths -------------------------------------------------------------

// Text from the window (UTF-8) as a path: the one place where it becomes one.
std::filesystem::path pathFromUtf8(std::string_view text);
// A path as UTF-8 for the user's eyes (bytes that aren't UTF-8 carried as they are).
std::string displayName(const std::filesystem::path& path);
// The folder the program works in; empty when it can't be told.
std::filesystem::path currentFolder();
// The file that `path` names once symbolic links are followed, the last of
// them included: `path` itself when it is no link, the target (which need not
// exist yet) when it is one. Fails only for a loop of links or an unreadable one.
Error finalTarget(const std::filesystem::path& path, std::filesystem::path& target);
// Whether a file's name may end in a space or a dot as given: Windows drops
// them where it makes the file (and has no name of spaces only).
bool namesMayEndInSpaceOrDot() noexcept;
// The system's folder for temporary files (TMPDIR, else /tmp; GetTempPath).
std::filesystem::path temporaryFolder();

// --- Looking at files --------------------------------------------------

// Status of the file a path names, links followed.
Error statusOf(const std::filesystem::path& path, FileStatus& status);
Error statusOf(const File& file, FileStatus& status);
// Whether the file systems of both files give every file an identity of its
// own, so that two paths to one file are known to be one by it: local file
// systems, and one overlay mount seen from inside. FUSE and network file
// systems may show one file under different ones.
bool identitiesAreReliable(const File& source, const File& result) noexcept;
// Whether the path lies on a pseudo file system (/proc, /sys...), whose
// files are no place for a result.
bool isPseudoFileSystem(const File& file) noexcept;
// The same for the file a path names or, when there is none, its folder.
bool isPseudoFileSystem(const std::filesystem::path& path) noexcept;
// A file name as the system compares names: as it is where letter case
// matters, in capitals where it doesn't (Windows), so that a pattern matches
// what the system would take for the same name.
std::filesystem::path::string_type comparableName(const std::filesystem::path::string_type& name);
// Calls `entry` with each name in `folder` (not "." or ".."), until it returns
// false. False when the folder can't be read.
bool forEachName(const std::filesystem::path& folder, const std::function<bool(const std::filesystem::path&)>& entry);

// --- Reading -----------------------------------------------------------

// Opens a source for reading: never waits for a FIFO's writer, and on
// systems that can, keeps others from writing it meanwhile.
Error openForReading(const std::filesystem::path& path, File& file);
// Lets others read the file but no one take it exclusively while it is held
// (Busy when someone has); file systems without locks go on unlocked.
Error lockShared(File& file) noexcept;
// After the look at a freshly opened file: reads and writes may wait again.
Error allowWaiting(File& file) noexcept;
void adviseSequential(File& file) noexcept;
// Up to `capacity` bytes; 0 at the end.
Error readSome(File& file, char* buffer, std::size_t capacity, std::size_t& got) noexcept;
// Up to `capacity` bytes from `offset`, without moving the file's position;
// fewer only at the end. Safe from several threads at once.
Error readAt(const File& file, std::uint64_t offset, char* buffer, std::size_t capacity, std::size_t& got) noexcept;
// Lets the system forget the file's bytes that it keeps in memory, so that
// the next reads come from the file itself (a FUSE mount that caches may
// hold bytes the file no longer has). Nothing happens where it can't.
void forgetCachedBytes(const File& file) noexcept;
// Whether the file's bytes are in the system's cache, as far as samples all
// through its first `size` bytes tell; false where that can't be told.
bool bytesInMemory(const File& file, std::uint64_t size) noexcept;

// --- Writing -----------------------------------------------------------

// Opens or creates a result for reading and writing (write only where it
// may not be read), never waiting for a FIFO's reader.
Error openForWriting(const std::filesystem::path& path, File& file);
// Takes the file for this program alone (a second run or another program is
// told Busy). File systems without locks go on unlocked.
Error lockExclusively(File& file) noexcept;
// All `size` bytes at the file's position; `written` tells how many went.
Error writeAll(File& file, const char* data, std::size_t size, std::size_t& written) noexcept;
Error writeAllAt(File& file, std::uint64_t offset, const char* data, std::size_t size, std::size_t& written) noexcept;
Error truncate(File& file, std::uint64_t size) noexcept;
// Onto the disk, not only into the cache.
Error sync(File& file) noexcept;
// Gives the blocks of a byte range back to the disk where the file system
// can; the range then reads as zeros. Nothing happens where it can't.
void freeRange(File& file, std::uint64_t offset, std::uint64_t size) noexcept;
// A file without a name, for reading and writing, gone when closed, in
// `folder` (named for a moment where its file system has no nameless files).
Error openAnonymousFileIn(const std::filesystem::path& folder, File& file);

// --- Replacing a file whole ---------------------------------------------

// A new file in `folder` under a fresh name that begins with `stem`, for
// reading and writing, with the permissions a new file gets there; `name`
// gets its path.
Error createTemporaryFile(const std::filesystem::path& folder, const std::filesystem::path& stem, File& file,
                          std::filesystem::path& name);
// Gives `to` the permissions, owner, group and extended attributes (access
// control lists among them) of `from`, exactly: an ACL that `to` inherited
// from its folder goes. An error when any of them can't be kept (but for
// file capabilities, which only some may set); what the file system doesn't
// have at all is no error.
Error carryOverAttributes(const File& from, File& to) noexcept;
// Puts the file named `from` under the name `to` in one step, replacing the
// file `to` named: at every moment `to` names the one or the other. Both
// names lie in one folder.
Error replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);
Error removeFile(const std::filesystem::path& path);
// The folder's names onto the disk (after a file was put in it under a new
// name). Where folders can't be synced that way it does nothing.
Error syncFolder(const std::filesystem::path& folder);

// --- The result's place -------------------------------------------------

// The folder a result lies in, open, and the result's name in it. What is
// done to the result is done relative to that folder, so that no name on
// the way can be swapped for another between a look and a use.
struct Place {
    File folder;                       // closed where the system works by paths only
    std::filesystem::path folderPath;  // as reached, for the systems that work by paths
    std::filesystem::path name;        // the last part; empty for a name that ends in a separator
    std::filesystem::path path() const { return name.empty() ? folderPath : folderPath / name; }
};

// A symbolic link that the run won't follow: in a folder where anyone may
// write and only owners may remove, a link that neither this user nor the
// folder's owner made.
struct RefusedLink {
    std::filesystem::path link;
    std::string owner;  // the link owner's user name, or number
};

// Opens the folder of the file that `path` names once symbolic links are
// followed, the last of them included, and names the file in it. A link
// is followed only where the kernel would follow it with its protection of
// shared folders on, whatever the machine's setting; a link that isn't comes
// back in `refused` (with AccessDenied).
Error openPlace(const std::filesystem::path& path, Place& place, RefusedLink& refused);
// Status of the file at the place, a link not followed.
Error statusAt(const Place& place, FileStatus& status);
// Opens the file at the place for writing as openForWriting does, but never
// through a symbolic link put there since the look; `create` makes it only
// where no file of that name is.
Error openForWritingAt(const Place& place, bool create, File& file);
// A new file in the place's folder, for reading and writing, that no one
// else can open: without a name where the file system allows (`name` empty
// then), else under a short fresh name, created for this user alone.
Error createPrivateFile(const Place& place, File& file, std::filesystem::path& name);
// Gives a new file the owner and group of `from`, where this user may.
Error carryOverOwner(const File& from, File& to) noexcept;
// Gives a new file what a file made under the place's name would have had:
// the permissions a new file gets there (its default ACL, else the umask).
Error giveNewFilePermissions(const Place& place, File& file) noexcept;
// Puts `file` under the place's name in one step, replacing what it named.
// A file without a name first gets a short one in the same folder (`name`
// tells it, for removal after a failure). `old`, the file replaced, stays
// open and locked until the new one has the name, where the system can
// rename over an open file (else it is closed first).
Error putInPlace(const Place& place, File& file, std::filesystem::path& name, File& old);
Error removeAt(const Place& place, const std::filesystem::path& name);
Error syncFolder(const Place& place);
// Removes the temporary files that runs killed in the place's folder left,
// those that no live run holds. Quiet: what can't go stays.
void removeStaleTemporaryFiles(const Place& place) noexcept;

// --- The machine -------------------------------------------------------

// Fills `size` bytes from the system's random source; false where it has none.
bool randomBytes(void* buffer, std::size_t size) noexcept;
// Whether a processor that this process may use stands idle besides the one
// it runs on.
bool anotherProcessorIsIdle() noexcept;

}  // namespace removal::system
