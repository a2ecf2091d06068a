#pragma once

// The types that pass through the seam to the operating system (system.h):
// errors, open files and their status, the result's place. The calls that
// make and take them are System's, in system.h.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace removal::system {

// What went wrong, as far as the core needs to tell it apart. `code` is the
// system's own number (errno, or GetLastError on Windows), for its text.
enum class ErrorKind {
    None,
    NotFound,  // no such file, or no such folder on the way
    IsFolder,  // a folder where a file was asked for
    NoReader,  // a pipe that nobody reads
    AccessDenied,
    NoRoom,  // disk full, quota, file-size limit
    Busy,    // locked or held by another program
    OutOfMemory,
    Unsupported,  // the file system can't do it
    Other,
};

// A call's Error must be looked at: one dropped unread is a failure the
// run goes on past. Where dropping it is right, the call site says why.
struct [[nodiscard]] Error {
    ErrorKind kind = ErrorKind::None;
    int code = 0;
    explicit operator bool() const noexcept { return kind != ErrorKind::None; }
    friend bool operator==(const Error&, const Error&) = default;
};

// What reads past the system's cache ask of their buffers, offsets and
// lengths (openUncached): a page, which every disk's sector divides.
constexpr std::size_t uncachedAlignment = 4096;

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
    void closeQuietly() noexcept { static_cast<void>(close()); }

private:
    Handle handle_ = closed;
};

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

}  // namespace removal::system
