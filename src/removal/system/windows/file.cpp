// Opening, reading and writing files: Windows.

#include "removal/system/windows/windows_file.h"

#include <winioctl.h>

#include <atomic>
#include <string>

#include "removal/system/platform_calls.h"
#include "removal/system/timed_samples.h"

namespace removal::system {

using windows::lastError;
using windows::OpenFile;
using windows::openFileOf;

namespace windows {

OpenFile& openFileOf(const File& file) noexcept { return *reinterpret_cast<OpenFile*>(file.handle()); }

OpenFile::~OpenFile() {
    if (atOffset != INVALID_HANDLE_VALUE) ::CloseHandle(atOffset);
}

Error adopt(HANDLE handle, File& file) {
    if (handle == INVALID_HANDLE_VALUE) return lastError();
    auto* open = new (std::nothrow) OpenFile(handle);
    if (open == nullptr) {
        ::CloseHandle(handle);
        return errorOfKind(ErrorKind::OutOfMemory);
    }
    file = File(reinterpret_cast<File::Handle>(open));
    return {};
}

}  // namespace windows

namespace {

// One call moves at most this much: ReadFile and WriteFile count in 32 bits.
constexpr std::size_t largestTransfer = std::size_t{1} << 30;

OVERLAPPED at(std::uint64_t offset) noexcept {
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(offset);
    where.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return where;
}

// Up to `capacity` bytes at `offset`: 0 only at the end.
Error readOnce(HANDLE handle, std::uint64_t offset, char* buffer, std::size_t capacity, std::size_t& got) noexcept {
    got = 0;
    DWORD read = 0;
    OVERLAPPED where = at(offset);
    const auto part = static_cast<DWORD>(capacity < largestTransfer ? capacity : largestTransfer);
    if (!::ReadFile(handle, buffer, part, &read, &where)) {
        if (::GetLastError() == ERROR_HANDLE_EOF) return {};
        return lastError();
    }
    got = read;
    return {};
}

// Up to `capacity` bytes from the handle's file pointer, which moves on.
Error readOn(HANDLE handle, char* buffer, std::size_t capacity, std::size_t& got) noexcept {
    got = 0;
    DWORD read = 0;
    const auto part = static_cast<DWORD>(capacity < largestTransfer ? capacity : largestTransfer);
    if (!::ReadFile(handle, buffer, part, &read, nullptr)) return lastError();
    got = read;
    return {};
}

Error movePointer(HANDLE handle, std::uint64_t offset) noexcept {
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(offset);
    return ::SetFilePointerEx(handle, to, nullptr, FILE_BEGIN) ? Error{} : lastError();
}

// Sequential reads through the pointer; the pointer is put in its place
// first where something else moved it.
Error readSequentially(HANDLE handle, std::uint64_t offset, std::uint64_t& pointer, bool& pointerKnown, char* buffer,
                       std::size_t capacity, std::size_t& got) noexcept {
    got = 0;
    if (!pointerKnown || pointer != offset) {
        if (const Error error = movePointer(handle, offset)) return error;
        pointer = offset;
        pointerKnown = true;
    }
    const Error error = readOn(handle, buffer, capacity, got);
    if (error)
        pointerKnown = false;
    else
        pointer += got;
    return error;
}

// The second handle of a file, for reads at offsets; opened at the first of
// them. Its sharing lets in whatever the first handle's does (a writer the
// first one shuts out stays out: every handle's sharing must allow it), and
// keeps the first one's own writing and the move over a result possible.
// Called with atOffsetLock held.
Error handleForOffsets(OpenFile& open, HANDLE& handle) noexcept {
    if (open.atOffset == INVALID_HANDLE_VALUE) {
        const HANDLE reopened =
            ::ReOpenFile(open.handle, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         FILE_FLAG_SEQUENTIAL_SCAN);
        if (reopened == INVALID_HANDLE_VALUE) return lastError();
        open.atOffset = reopened;
        open.atOffsetPointerKnown = false;
    }
    handle = open.atOffset;
    return {};
}

Error writeAllFrom(HANDLE handle, std::uint64_t offset, const char* data, std::size_t size,
                   std::size_t& written) noexcept {
    written = 0;
    while (written < size) {
        const std::size_t left = size - written;
        const auto part = static_cast<DWORD>(left < largestTransfer ? left : largestTransfer);
        DWORD wrote = 0;
        OVERLAPPED where = at(offset + written);
        if (!::WriteFile(handle, data + written, part, &wrote, &where)) return lastError();
        if (wrote == 0) return errorOfKind(ErrorKind::NoRoom);
        written += wrote;
    }
    return {};
}

bool isFolder(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Windows says "access denied" for a folder opened as a file.
Error openFailure(const std::wstring& path) {
    const Error error = lastError();
    if (error.kind == ErrorKind::AccessDenied && isFolder(path)) return errorOfKind(ErrorKind::IsFolder);
    return error;
}

}  // namespace

Error closeFile(File& file) noexcept {
    if (!file.isOpen()) return {};
    auto* open = reinterpret_cast<OpenFile*>(file.release());
    const BOOL closedWell = ::CloseHandle(open->handle);
    const Error error = closedWell ? Error{} : lastError();
    delete open;
    return error;
}

Error openForReading(const std::filesystem::path& path, File& file) {
    // A device is never opened as a source (reading one could wait forever).
    if (windows::deviceKind(path) != FileKind::Regular) return windows::errorFrom(ERROR_NOT_SUPPORTED);
    // Read sharing only: while the run reads the source, nobody may write it,
    // this program included, under any of its names.
    const std::wstring name = windows::systemPath(path);
    HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    // A folder opens only as a folder; it is then told for what it is, as
    // everywhere else.
    if (handle == INVALID_HANDLE_VALUE && isFolder(name))
        handle = ::CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return openFailure(name);
    return windows::adopt(handle, file);
}

Error openForWriting(const std::filesystem::path& path, File& file) {
    if (windows::deviceKind(path) != FileKind::Regular) return windows::errorFrom(ERROR_NOT_SUPPORTED);
    // Held without write sharing for the run: a second run, or another
    // program, can't write it meanwhile. Read and write, so that the result's
    // bytes can be compared with the source's; write only when it may not be
    // read.
    const std::wstring name = windows::systemPath(path);
    const auto open = [&](DWORD access) {
        // Delete sharing: the new result takes its place at the end.
        return ::CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    // With the right to delete it first: that open succeeds only where the
    // file can be replaced at the end, so that a program holding it without
    // delete sharing is found now, before the source is read, not when the
    // new result can't take its place. Where it fails, the file can still be
    // written in place.
    const auto openWithOrWithoutDeleting = [&](DWORD access, bool& deletable) {
        HANDLE handle = open(access | DELETE);
        deletable = handle != INVALID_HANDLE_VALUE;
        const DWORD error = ::GetLastError();
        if (!deletable && (error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED)) handle = open(access);
        return handle;
    };
    bool deletable = false;
    HANDLE handle = openWithOrWithoutDeleting(GENERIC_READ | GENERIC_WRITE, deletable);
    if (handle == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED && !isFolder(name))
        handle = openWithOrWithoutDeleting(GENERIC_WRITE, deletable);
    if (handle == INVALID_HANDLE_VALUE) return openFailure(name);
    if (const Error error = windows::adopt(handle, file)) return error;
    openFileOf(file).mayBeReplaced = deletable;
    return {};
}

namespace windows {

Error openHandleForOffsets(File& file) noexcept {
    OpenFile& open = openFileOf(file);
    const std::lock_guard<std::mutex> lock(open.atOffsetLock);
    HANDLE handle = INVALID_HANDLE_VALUE;
    return handleForOffsets(open, handle);
}

}  // namespace windows

Error allowWaiting(File&) noexcept { return {}; }

void adviseSequential(File&) noexcept {}  // said when the source was opened

Error readSome(File& file, char* buffer, std::size_t capacity, std::size_t& got) noexcept {
    OpenFile& open = openFileOf(file);
    const Error error =
        readSequentially(open.handle, open.position, open.pointer, open.pointerKnown, buffer, capacity, got);
    open.position += got;
    return error;
}

Error readAt(const File& file, std::uint64_t offset, char* buffer, std::size_t capacity, std::size_t& got) noexcept {
    got = 0;
    OpenFile& open = openFileOf(file);
    const std::lock_guard<std::mutex> lock(open.atOffsetLock);
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (const Error error = handleForOffsets(open, handle)) return error;
    // Reads at offsets come in runs of neighbouring ones (a stretch of the
    // second half), which then take the cheaper sequential path too.
    while (got < capacity) {
        std::size_t part = 0;
        if (const Error error = readSequentially(handle, offset + got, open.atOffsetPointer, open.atOffsetPointerKnown,
                                                 buffer + got, capacity - got, part))
            return error;
        if (part == 0) break;
        got += part;
    }
    return {};
}

// Windows can't say whether a file's bytes are in its cache: the time that
// reads of samples of it take tells (see TimedSamples). The first sample is
// the first byte, which the run reads first anyway; read again, it gives the
// time of a read from the cache.
bool bytesInMemory(const File& file, std::uint64_t size) noexcept {
    LARGE_INTEGER frequency{};
    if (!::QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0) return false;
    OpenFile& open = openFileOf(file);
    const std::lock_guard<std::mutex> lock(open.atOffsetLock);
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (handleForOffsets(open, handle)) return false;
    open.atOffsetPointerKnown = false;  // a read at an offset moves it
    // Ticks of one read of a byte at `offset`; negative when it fails.
    const auto timedRead = [&](std::uint64_t offset) -> LONGLONG {
        char byte;
        std::size_t got = 0;
        LARGE_INTEGER before{}, after{};
        ::QueryPerformanceCounter(&before);
        if (readOnce(handle, offset, &byte, 1, got)) return -1;
        ::QueryPerformanceCounter(&after);
        return after.QuadPart - before.QuadPart;
    };
    const LONGLONG first = timedRead(0);
    if (first < 0) return false;
    LONGLONG cached = first;
    for (int again = 0; again < 3; ++again) {
        const LONGLONG ticks = timedRead(0);
        if (ticks < 0) return false;
        if (ticks < cached) cached = ticks;
    }
    TimedSamples samples(cached, frequency.QuadPart);
    samples.take(first);
    for (std::uint64_t k = 1; k < TimedSamples::samples; ++k) {
        const LONGLONG ticks = timedRead(size / TimedSamples::samples * k);
        if (ticks < 0 || !samples.take(ticks)) return false;
    }
    return true;
}

// A second handle through the system's own cache: it keeps that cache true
// for every handle of a file, on shares too, so nothing stale lies in it.
Error openUncached(const File& file, File& uncached) {
    const HANDLE reopened =
        ::ReOpenFile(openFileOf(file).handle, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
    return windows::adopt(reopened, uncached);
}

// The result was opened without write sharing: it is this program's alone already.
Error lockExclusively(File&) noexcept { return {}; }

// The source is opened with read sharing only: nobody writes it meanwhile.
Error lockShared(File&) noexcept { return {}; }

// Writes at an offset move a synchronous handle's pointer too.
Error writeAll(File& file, const char* data, std::size_t size, std::size_t& written) noexcept {
    OpenFile& open = openFileOf(file);
    open.pointerKnown = false;
    const Error error = writeAllFrom(open.handle, open.position, data, size, written);
    open.position += written;
    return error;
}

Error writeAllAt(File& file, std::uint64_t offset, const char* data, std::size_t size, std::size_t& written) noexcept {
    openFileOf(file).pointerKnown = false;
    return writeAllFrom(openFileOf(file).handle, offset, data, size, written);
}

Error truncate(File& file, std::uint64_t size) noexcept {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    return ::SetFileInformationByHandle(openFileOf(file).handle, FileEndOfFileInfo, &end, sizeof end) ? Error{}
                                                                                                      : lastError();
}

Error sync(File& file) noexcept {
    return ::FlushFileBuffers(openFileOf(file).handle) ? Error{} : lastError();
}

void freeRange(File& file, std::uint64_t offset, std::uint64_t size) noexcept {
    // Only a sparse file gives its blocks back; the anonymous file is made one.
    if (size == 0) return;
    FILE_ZERO_DATA_INFORMATION range{};
    range.FileOffset.QuadPart = static_cast<LONGLONG>(offset);
    range.BeyondFinalZero.QuadPart = static_cast<LONGLONG>(offset + size);
    DWORD returned = 0;
    (void)::DeviceIoControl(openFileOf(file).handle, FSCTL_SET_ZERO_DATA, &range, sizeof range, nullptr, 0, &returned,
                            nullptr);
}

// NTFS shares no blocks between files: the bytes are copied.
Error shareBlocks(const File&, File&, std::uint64_t, std::uint64_t& shared) noexcept {
    shared = 0;
    return errorOfKind(ErrorKind::Unsupported);
}

namespace {

// A name of its own for every anonymous file of the process.
std::wstring temporaryName() {
    static std::atomic<unsigned> counter{0};
    std::uint64_t random = 0;
    // The process and the counter make the name unique; the random part
    // only keeps it from being guessed, and may stay 0.
    static_cast<void>(randomBytes(&random, sizeof random));
    return L"udalenie-dubley-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++counter) + L"-" +
           std::to_wstring(random % 1000000) + L".tmp";
}

// Hidden, and deleted by Windows when its last handle closes, even when the
// program ends without closing it. Read sharing only, for the program's own
// reads at offsets, which open it a second time.
Error anonymousIn(const std::filesystem::path& folder, File& file) {
    const std::wstring name = windows::systemPath(folder / temporaryName());
    const HANDLE handle =
        ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (const Error error = windows::adopt(handle, file)) return error;
    DWORD returned = 0;
    (void)::DeviceIoControl(handle, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    return {};
}

}  // namespace

Error openAnonymousFileIn(const std::filesystem::path& folder, File& file) { return anonymousIn(folder, file); }

}  // namespace removal::system
