// Replacing a file whole: a new file beside it under a fresh name, its
// attributes carried over, then moved over the old one in one step. Windows.

#include "removal/system/windows/windows_file.h"

#include <string>

#include "removal/system/platform_calls.h"

namespace removal::system {

using windows::lastError;
using windows::openFileOf;

Error createTemporaryFile(const std::filesystem::path& folder, const std::filesystem::path& stem, File& file,
                          std::filesystem::path& name) {
    static constexpr wchar_t letters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[8];
        if (!randomBytes(random, sizeof random)) return errorOfKind(ErrorKind::Other);
        std::wstring candidate = stem.native();
        for (const unsigned char byte : random) candidate += letters[byte % (std::size(letters) - 1)];
        // Every name taken before the file exists: a lack of memory after
        // would leave it behind.
        std::filesystem::path path = folder / candidate;
        const std::wstring systemName = windows::systemPath(path);
        File created;
        // Hidden, and kept in memory where it can be, until it takes the
        // result's name. Read sharing only, for this program's own reads at
        // offsets; no one writes it or moves it meanwhile.
        const HANDLE handle =
            ::CreateFileW(systemName.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                          CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            if (::GetLastError() == ERROR_FILE_EXISTS || ::GetLastError() == ERROR_ALREADY_EXISTS) continue;
            return lastError();
        }
        if (const Error error = windows::adopt(handle, created)) {
            ::DeleteFileW(systemName.c_str());
            return error;
        }
        file = std::move(created);
        name = std::move(path);
        return {};
    }
    return errorOfKind(ErrorKind::Other);
}

Error carryOverAttributes(const File& from, File& to) noexcept {
    // The marks a user sees (archive, hidden, not indexed...); the access
    // rules come from the folder, as for any file made there.
    FILE_BASIC_INFO basic{};
    if (!::GetFileInformationByHandleEx(openFileOf(from).handle, FileBasicInfo, &basic, sizeof basic))
        return lastError();
    FILE_BASIC_INFO marks{};
    marks.FileAttributes =
        basic.FileAttributes & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED |
                                FILE_ATTRIBUTE_SYSTEM);
    if (marks.FileAttributes == 0) marks.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!::SetFileInformationByHandle(openFileOf(to).handle, FileBasicInfo, &marks, sizeof marks)) return lastError();
    return {};
}

Error replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    return windows::moveOver(windows::systemPath(from), windows::systemPath(to));
}

namespace windows {

Error moveOver(const std::wstring& from, const std::wstring& to) noexcept {
    // Write-through: the move is on the disk when the call returns.
    if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return lastError();
    return {};
}

namespace {

// What a file system that can't replace says; a move does what can be done.
bool cannotReplace(DWORD error) noexcept {
    switch (error) {
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
    case ERROR_INVALID_PARAMETER: return true;
    default: return false;
    }
}

// The old file's creation time, access rules, owner, streams and marks go
// to the new one, which takes `replaced`'s name. Its handles' sharing
// decides whether it can go: a reader that shares deletion is no obstacle,
// as it is to a move.
BOOL replaceWithAttributes(const std::wstring& replaced, const std::wstring& replacement) noexcept {
    return ::ReplaceFileW(replaced.c_str(), replacement.c_str(), nullptr,
                          REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr);
}

}  // namespace

Error replaceKeepingOld(const std::wstring& from, const std::wstring& to, const std::wstring& link) noexcept {
    // ReplaceFileW is documented as the steps it combines, the old file
    // renamed to a temporary name, then the new one to the old one's name:
    // not as one change, nor as one on the disk when it returns. A power
    // cut between them would leave the result's name naming nothing (and a
    // failure between them is documented to). So it replaces a second name
    // of the old file, made for it, while the result's name keeps the old
    // file whole; the new file, with what the old one had, then takes the
    // result's name in one move, written through.
    if (::CreateHardLinkW(link.c_str(), to.c_str(), nullptr)) {
        if (!replaceWithAttributes(link, from)) {
            const DWORD error = ::GetLastError();
            ::DeleteFileW(link.c_str());
            if (!cannotReplace(error)) return errorFrom(error);
            return moveOver(from, to);
        }
        if (!::MoveFileExW(link.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            // Another program reads the old file, sharing its deletion: no
            // move may replace it, only ReplaceFileW's steps.
            const DWORD error = ::GetLastError();
            if ((error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) && replaceWithAttributes(to, link))
                return {};
            // The old result stays as it was; the new file goes.
            ::DeleteFileW(link.c_str());
            return errorFrom(error);
        }
        return {};
    }
    // No old file any more: a move does what can be done.
    if (::GetLastError() == ERROR_FILE_NOT_FOUND) return moveOver(from, to);
    // A file system without hard links (FAT): the old file is replaced under
    // its own name, as well as it can be there.
    if (replaceWithAttributes(to, from)) return {};
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && !cannotReplace(error)) return errorFrom(error);
    return moveOver(from, to);
}

}  // namespace windows

Error removeFile(const std::filesystem::path& path) {
    if (!::DeleteFileW(windows::systemPath(path).c_str())) return lastError();
    return {};
}

// The moves are written through; a folder can't be flushed here.
Error syncFolder(const std::filesystem::path&) { return {}; }

}  // namespace removal::system
