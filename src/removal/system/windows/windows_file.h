#pragma once

// What the Windows implementation of the seam shares between its files.

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

#include "removal/system/platform_calls.h"

namespace removal::system::windows {

// An open file: its handle, and the position of sequential reads and
// writes, kept here rather than in the handle, so that reads at offsets
// from other threads never move it.
//
// Sequential reads go through the handle's own file pointer while it stands
// at `position`: under Wine a read at an explicit offset costs about twice
// what a plain one does (0.40 against 0.18 s per GB in 256 KiB reads), on
// Windows the same. Reads at offsets, which may come from other threads, go
// through a second handle of their own, so the first one's pointer is never
// moved behind the sequential reader's back.
struct OpenFile {
    explicit OpenFile(HANDLE opened) noexcept : handle(opened) {}
    ~OpenFile();
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    HANDLE handle = INVALID_HANDLE_VALUE;
    std::uint64_t position = 0;
    // Where `handle`'s file pointer stands, while that is known.
    std::uint64_t pointer = 0;
    bool pointerKnown = true;

    // The handle for reads at offsets, opened at the first of them, with
    // where its pointer stands; one reader at a time.
    std::mutex atOffsetLock;
    HANDLE atOffset = INVALID_HANDLE_VALUE;
    std::uint64_t atOffsetPointer = 0;
    bool atOffsetPointerKnown = false;

    // Opened with the right to delete it, and sharing that with others:
    // what replacing the file needs.
    bool mayBeReplaced = false;
};

OpenFile& openFileOf(const File& file) noexcept;
// Takes a fresh handle into a File; INVALID_HANDLE_VALUE gives the last error.
Error adopt(HANDLE handle, File& file);
// Opens the handle for reads at offsets now rather than at the first of
// them: a file about to be marked for deletion can't be opened again.
Error openHandleForOffsets(File& file) noexcept;

// Puts the file `from` in the place of the file `to` in one step, as
// replaceFile does, but keeping what the old one had beyond its bytes where
// the file system can; a plain move where there is no old file or the file
// system can't. `link` is a free name for a moment's second name of the
// old file. All three lie in one folder; neither file may be open here.
Error replaceKeepingOld(const std::wstring& from, const std::wstring& to, const std::wstring& link) noexcept;
// replaceFile with the system's names in hand.
Error moveOver(const std::wstring& from, const std::wstring& to) noexcept;

// GetLastError as the core's error: its kind, and the number for its text.
Error errorFrom(DWORD code) noexcept;
inline Error lastError() noexcept { return errorFrom(::GetLastError()); }

// The path as Windows' functions take it: absolute and with the \\?\ prefix
// once it is too long for the old limit of 260 characters.
std::wstring systemPath(const std::filesystem::path& path);

// What a path names when it names a device rather than a file: CON, NUL,
// COM1, LPT1... (with any extension, as far as this Windows reserves them)
// and \\.\ paths. Regular for a path that names none.
FileKind deviceKind(const std::filesystem::path& path);

}  // namespace removal::system::windows
