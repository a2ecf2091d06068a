/*
 * Declares the platform calls, grouped by the stage of a run: looking at files, reading, writing,
 * replacing a file whole, and working at the result's place. Calls that can fail return an Error
 * and give their results through reference parameters. Yes-or-no questions return a nodiscard bool
 * instead. Most calls take a File that an open call has filled, so the open comes first.
 */
#pragma once

// The platform's implementation of the seam's calls, as plain functions that
// PlatformSystem (platform_system.cpp) forwards to and that posix/ or
// windows/ define and call among themselves. The rest of the core sees only
// System (system.h); what each call does is told there.

#include "removal/system/system.h"

namespace removal::system {

// --- Paths -------------------------------------------------------------

Error finalTarget(const std::filesystem::path& path, std::filesystem::path& target);

// --- Looking at files --------------------------------------------------

Error statusOf(const std::filesystem::path& path, FileStatus& status);
// This overload looks at a File already open, while the one above looks at a path.
Error statusOf(const File& file, FileStatus& status);
[[nodiscard]] bool identitiesAreReliable(const File& source, const File& result) noexcept;
[[nodiscard]] bool isPseudoFileSystem(const File& file) noexcept;
[[nodiscard]] bool isPseudoFileSystem(const std::filesystem::path& path);
[[nodiscard]] bool forEachName(const std::filesystem::path& folder,
                               const std::function<bool(const std::filesystem::path&)>& entry);

// --- Reading -----------------------------------------------------------

Error openForReading(const std::filesystem::path& path, File& file);
// These noexcept calls return any failure as an Error value and never throw. lockShared,
// allowWaiting and adviseSequential act on a File that openForReading has filled.
Error lockShared(File& file) noexcept;
Error allowWaiting(File& file) noexcept;
void adviseSequential(File& file) noexcept;
Error readSome(File& file, char* buffer, std::size_t capacity, std::size_t& got) noexcept;
Error readAt(const File& file, std::uint64_t offset, char* buffer, std::size_t capacity, std::size_t& got) noexcept;
// Fills a second File from one already open, so the first must be open before this call.
Error openUncached(const File& file, File& uncached);
[[nodiscard]] bool bytesInMemory(const File& file, std::uint64_t size) noexcept;

// --- Writing -----------------------------------------------------------

Error openForWriting(const std::filesystem::path& path, File& file);
Error lockExclusively(File& file) noexcept;
// The count of bytes that went out comes back through written, apart from the Error; writeAllAt
// does the same at a given offset.
Error writeAll(File& file, const char* data, std::size_t size, std::size_t& written) noexcept;
Error writeAllAt(File& file, std::uint64_t offset, const char* data, std::size_t size, std::size_t& written) noexcept;
Error truncate(File& file, std::uint64_t size) noexcept;
Error sync(File& file) noexcept;
// freeRange returns nothing, so the caller cannot see whether it failed.
void freeRange(File& file, std::uint64_t offset, std::uint64_t size) noexcept;
Error shareBlocks(const File& from, File& to, std::uint64_t size, std::uint64_t& shared) noexcept;
Error openAnonymousFileIn(const std::filesystem::path& folder, File& file);
Error closeFile(File& file) noexcept;

// --- Replacing a file whole ---------------------------------------------

Error createTemporaryFile(const std::filesystem::path& folder, const std::filesystem::path& stem, File& file,
                          std::filesystem::path& name);
Error carryOverAttributes(const File& from, File& to) noexcept;
Error replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);
Error removeFile(const std::filesystem::path& path);
Error syncFolder(const std::filesystem::path& folder);

// --- The result's place -------------------------------------------------

Error openPlace(const std::filesystem::path& path, Place& place, RefusedLink& refused);
// Every call from here through removeStaleTemporaryFiles takes a Place. In this list only
// openPlace fills one, so openPlace must succeed before any of them.
Error statusAt(const Place& place, FileStatus& status);
Error foreignOwnerAt(const Place& place, std::string& owner);
// This overload also takes the File already opened at that place.
Error foreignOwnerAt(const Place& place, const File& opened, std::string& owner);
Error openForWritingAt(const Place& place, bool create, File& file);
Error openExistingAt(const Place& place, File& file);
Error reopenForWriting(const File& file, File& writable);
// Like createTemporaryFile, it gives back the name it chose; putInPlace and removeAt take a name
// in the same form.
Error createPrivateFile(const Place& place, File& file, std::filesystem::path& name);
Error carryOverOwner(const File& from, File& to) noexcept;
Error giveNewFilePermissions(const Place& place, File& file) noexcept;
Error putInPlace(const Place& place, File& file, std::filesystem::path& name, File& old);
Error removeAt(const Place& place, const std::filesystem::path& name);
Error syncFolder(const Place& place);
void removeStaleTemporaryFiles(const Place& place) noexcept;

// --- The machine -------------------------------------------------------

[[nodiscard]] bool randomBytes(void* buffer, std::size_t size) noexcept;
[[nodiscard]] bool anotherProcessorIsIdle() noexcept;

}  // namespace removal::system
