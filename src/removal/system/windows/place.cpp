// The result's place: Windows works by paths here, the folder's path and
// the name in it; links are resolved as before.

#include "removal/system/windows/windows_file.h"

#include "removal/system/platform_calls.h"

namespace removal::system {

Error openPlace(const std::filesystem::path& path, Place& place, RefusedLink&) {
    std::filesystem::path target;
    if (const Error error = finalTarget(path, target)) return error;
    place = Place();
    place.folderPath = target.has_filename() ? target.parent_path() : target;
    if (place.folderPath.empty()) place.folderPath = L".";
    place.name = target.filename();
    // A missing folder, a device path: told by the look and the open that follow.
    return {};
}

Error statusAt(const Place& place, FileStatus& status) { return statusOf(place.path(), status); }

// No such protection of shared folders there: no file is refused.
Error foreignOwnerAt(const Place&, std::string& owner) {
    owner.clear();
    return {};
}

Error foreignOwnerAt(const Place&, const File&, std::string& owner) {
    owner.clear();
    return {};
}

Error openForWritingAt(const Place& place, bool, File& file) { return openForWriting(place.path(), file); }

// Opened for writing at once: the handle's sharing is what keeps other
// writers out, and Windows copies nothing for it.
Error openExistingAt(const Place& place, File& file) { return openForWriting(place.path(), file); }

Error reopenForWriting(const File& file, File& writable) {
    HANDLE duplicate = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), windows::openFileOf(file).handle, ::GetCurrentProcess(), &duplicate,
                           0, FALSE, DUPLICATE_SAME_ACCESS))
        return windows::lastError();
    return windows::adopt(duplicate, writable);
}

namespace {

// Marked for deletion, the file goes when its last handle closes, also when
// the program is killed; unmarked, it stays.
Error markForDeletion(File& file, bool deleted) noexcept {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleted ? TRUE : FALSE;
    if (!::SetFileInformationByHandle(windows::openFileOf(file).handle, FileDispositionInfo, &disposition,
                                      sizeof disposition))
        return windows::lastError();
    return {};
}

}  // namespace

// Until the commit the file is marked for deletion: a run killed leaves
// nothing behind. Marked, it opens no more, so the handle for reads at
// offsets is opened first.
Error createPrivateFile(const Place& place, File& file, std::filesystem::path& name) {
    std::filesystem::path path;
    if (const Error error = createTemporaryFile(place.folderPath, L".udd~", file, path)) return error;
    Error error = windows::openHandleForOffsets(file);
    if (!error) error = markForDeletion(file, true);
    if (error) {
        file.closeQuietly();
        // The failure that came first is the one to report.
        static_cast<void>(removeFile(path));
        return error;
    }
    name = path.filename();
    return {};
}

// The owner, the access rules, the creation time and the streams are kept
// at the commit (ReplaceFileW), which needs the old result open for
// deletion: where another program holds it without sharing that, the new
// file can't take its place, and the old one takes the lines.
Error carryOverOwner(const File& from, File&) noexcept {
    if (!windows::openFileOf(from).mayBeReplaced) return errorOfKind(ErrorKind::Busy);
    return {};
}

// Access rules come from the folder, as for any file made there; the marks
// of the temporary file go.
Error giveNewFilePermissions(const Place&, File& file) noexcept {
    FILE_BASIC_INFO marks{};
    marks.FileAttributes = FILE_ATTRIBUTE_ARCHIVE;
    if (!::SetFileInformationByHandle(windows::openFileOf(file).handle, FileBasicInfo, &marks, sizeof marks))
        return windows::lastError();
    return {};
}

Error putInPlace(const Place& place, File& file, std::filesystem::path& name, File& old) {
    // The names first: once the file no longer goes when closed, nothing
    // may fail for want of memory and leave it behind.
    const std::wstring from = windows::systemPath(place.folderPath / name);
    const std::wstring to = windows::systemPath(place.path());
    const std::wstring link = windows::systemPath(place.folderPath / (name.native() + L"~"));
    if (const Error error = markForDeletion(file, false)) return error;
    // Windows moves nothing over a file still open, nor a file open for
    // writing: both are closed first.
    const bool oldExists = old.isOpen();
    old.closeQuietly();
    if (const Error error = file.close()) {
        // Closed all the same, but no longer marked to go when closed: it
        // goes now, and the result stays as it was.
        ::DeleteFileW(from.c_str());
        return error;
    }
    if (const Error error = oldExists ? windows::replaceKeepingOld(from, to, link) : windows::moveOver(from, to))
        return error;
    name.clear();
    return {};
}

Error removeAt(const Place& place, const std::filesystem::path& name) { return removeFile(place.folderPath / name); }

// A folder can't be flushed here: the result itself is, which puts its new
// name in the file system's log on the disk too. The moves were written
// through already; the flush is what keeps the name where a file system
// without hard links had the old file replaced under its own name.
Error syncFolder(const Place& place) {
    const HANDLE handle = ::CreateFileW(windows::systemPath(place.path()).c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    // Another program that took it meanwhile: told by the look that follows.
    if (handle == INVALID_HANDLE_VALUE) return {};
    const BOOL flushed = ::FlushFileBuffers(handle);
    const Error error = flushed ? Error{} : windows::lastError();
    ::CloseHandle(handle);
    return error;
}

void removeStaleTemporaryFiles(const Place&) noexcept {}

}  // namespace removal::system
