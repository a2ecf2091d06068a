// What a file is, and where it lies: Windows.

#include <memory>

#include "removal/system/platform_calls.h"
#include "removal/system/windows/windows_file.h"

namespace removal::system {

using windows::lastError;

namespace {

// 100-nanosecond ticks since 1601 as nanoseconds (since 1601 too: only
// differences matter).
std::int64_t nanoseconds(const LARGE_INTEGER& ticks) noexcept { return ticks.QuadPart * 100; }

// The volume's serial number, asked of the volume itself: Wine leaves it 0
// in a file's id information for some handles.
std::uint64_t volumeSerialOf(HANDLE handle) noexcept {
    DWORD serial = 0;
    if (!::GetVolumeInformationByHandleW(handle, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0)) return 0;
    return serial;
}

FileIdentity identityOf(HANDLE handle) noexcept {
    // The 128-bit id: unique across hard links and on file systems (ReFS)
    // whose ids don't fit 64 bits.
    const std::uint64_t volume = volumeSerialOf(handle);
    FILE_ID_INFO id{};
    if (::GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
        std::uint64_t low = 0;
        std::uint64_t high = 0;
        static_assert(sizeof id.FileId.Identifier == 16);
        for (int k = 7; k >= 0; --k) low = (low << 8) | id.FileId.Identifier[k];
        for (int k = 15; k >= 8; --k) high = (high << 8) | id.FileId.Identifier[k];
        if (low != 0 || high != 0) return {volume != 0 ? volume : id.VolumeSerialNumber, low, high};
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(handle, &information)) return {};
    return {volume != 0 ? volume : information.dwVolumeSerialNumber,
            (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow, 0};
}

Error statusOfHandle(HANDLE handle, FileStatus& status) {
    switch (::GetFileType(handle)) {
    case FILE_TYPE_CHAR: status = {}; status.kind = FileKind::CharacterDevice; return {};
    case FILE_TYPE_PIPE: status = {}; status.kind = FileKind::Pipe; return {};
    case FILE_TYPE_DISK: break;
    default: status = {}; status.kind = FileKind::Other; return {};
    }
    FILE_BASIC_INFO basic{};
    FILE_STANDARD_INFO standard{};
    if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) ||
        !::GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard))
        return lastError();
    status.kind = (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::Folder : FileKind::Regular;
    status.size = static_cast<std::uint64_t>(standard.EndOfFile.QuadPart);
    status.identity = identityOf(handle);
    status.modifiedNanoseconds = nanoseconds(basic.LastWriteTime);
    status.hiddenOrSystem = (basic.FileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
    status.links = standard.NumberOfLinks;
    return {};
}

struct HandleCloser {
    void operator()(HANDLE handle) const noexcept { ::CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<void, HandleCloser>;

}  // namespace

Error statusOf(const std::filesystem::path& path, FileStatus& status) {
    // A device is told by its name, never opened.
    if (const FileKind device = windows::deviceKind(path); device != FileKind::Regular) {
        status = {};
        status.kind = device;
        return {};
    }
    // Attributes only: that passes whatever sharing an open file allows, so
    // the source held for reading is still known by its identity. Links are
    // followed; folders open too.
    const HANDLE handle = ::CreateFileW(windows::systemPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return lastError();
    const OwnedHandle owned(handle);
    return statusOfHandle(handle, status);
}

Error statusOf(const File& file, FileStatus& status) { return statusOfHandle(windows::openFileOf(file).handle, status); }

namespace {

bool identityIsReliable(const File& file) noexcept {
    // Network shares may show one file under different ids, or one id for
    // different files: there the bytes are compared instead.
    FILE_REMOTE_PROTOCOL_INFO remote{};
    return !::GetFileInformationByHandleEx(windows::openFileOf(file).handle, FileRemoteProtocolInfo, &remote,
                                           sizeof remote);
}

}  // namespace

bool identitiesAreReliable(const File& source, const File& result) noexcept {
    return identityIsReliable(source) && identityIsReliable(result);
}

// Windows has no file systems of that kind; its devices are refused by name.
bool isPseudoFileSystem(const File&) noexcept { return false; }
bool isPseudoFileSystem(const std::filesystem::path&) { return false; }

bool forEachName(const std::filesystem::path& folder, const std::function<bool(const std::filesystem::path&)>& entry) {
    // Long names only: a pattern never matches through a short 8.3 name.
    WIN32_FIND_DATAW found{};
    const std::wstring pattern = windows::systemPath(folder / L"*");
    const HANDLE search =
        ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        const std::wstring_view name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        if (!entry(std::filesystem::path(name))) break;
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return true;
}

}  // namespace removal::system
