// Paths: Windows. Paths are UTF-16 here; the window's UTF-8 becomes one once.

#include "removal/system/windows/windows_file.h"

#include <winioctl.h>

#include <cstddef>
#include <string>

#include "removal/system/platform_calls.h"

namespace removal::system {

namespace {

std::wstring fullPathOf(const std::wstring& path) {
    const DWORD needed = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return path;
    std::wstring full(needed, L'\0');
    const DWORD length = ::GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return path;
    full.resize(length);
    return full;
}

bool startsWith(const std::wstring& text, std::wstring_view prefix) { return text.starts_with(prefix); }

}  // namespace

std::filesystem::path pathFromUtf8(std::string_view text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int wide = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring path(static_cast<std::size_t>(wide), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, path.data(), wide);
    return std::filesystem::path(std::move(path));
}

std::string displayName(const std::filesystem::path& path) {
    const std::wstring& wide = path.native();
    if (wide.empty()) return {};
    // An unpaired surrogate, which Windows lets a name hold, becomes U+FFFD.
    const int length = static_cast<int>(wide.size());
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, text.data(), bytes, nullptr, nullptr);
    return text;
}

std::wstring comparableName(const std::wstring& name) {
    // Windows' own rule for file names: the invariant upper case, letter by
    // letter, whatever the user's language.
    if (name.empty()) return name;
    const int length = static_cast<int>(name.size());
    std::wstring upper(name.size(), L'\0');
    if (::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, name.c_str(), length, upper.data(), length, nullptr,
                        nullptr, 0) != length)
        return name;
    return upper;
}

std::filesystem::path currentFolder() {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? std::filesystem::path() : folder;
}

namespace windows {

std::wstring systemPath(const std::filesystem::path& path) {
    const std::wstring& native = path.native();
    if (startsWith(native, LR"(\\?\)") || startsWith(native, LR"(\\.\)")) return native;
    const std::wstring full = fullPathOf(native);
    if (full.size() < MAX_PATH - 12) return native;  // room for a name of 8.3 in a folder, as CreateDirectory wants
    if (startsWith(full, LR"(\\?\)") || startsWith(full, LR"(\\.\)")) return full;
    if (startsWith(full, LR"(\\)")) return LR"(\\?\UNC\)" + full.substr(2);
    return LR"(\\?\)" + full;
}

FileKind deviceKind(const std::filesystem::path& path) {
    // Windows itself says which names are devices: their full path is the
    // device's, \\.\NAME.
    const std::wstring& native = path.native();
    if (native.empty() || startsWith(native, LR"(\\?\)")) return FileKind::Regular;
    const std::wstring full = fullPathOf(native);
    if (!startsWith(full, LR"(\\.\)")) return FileKind::Regular;
    const std::wstring name = full.substr(4);
    // \\.\C: and \\.\PhysicalDrive0 are disks; the rest (CON, NUL, COM1...) are not.
    if ((name.size() == 2 && name[1] == L':') || ::CompareStringOrdinal(name.c_str(), std::min<int>(13, static_cast<int>(name.size())),
                                                                         L"PhysicalDrive", 13, TRUE) == CSTR_EQUAL)
        return FileKind::BlockDevice;
    return FileKind::CharacterDevice;
}

}  // namespace windows

namespace {

// The file a handle is open on, by the path Windows itself gives it.
Error finalPathOf(HANDLE handle, std::filesystem::path& path) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) return windows::lastError();
        if (length < buffer.size()) {
            buffer.resize(length);
            path = std::filesystem::path(std::move(buffer));
            return {};
        }
        buffer.resize(length);
    }
}

// A symbolic link's own data, as FSCTL_GET_REPARSE_POINT gives it (the
// headers that declare it are the driver kit's).
struct SymbolicLinkData {
    DWORD tag;
    WORD dataLength;
    WORD reserved;
    WORD substituteOffset;
    WORD substituteLength;
    WORD printOffset;
    WORD printLength;
    ULONG flags;
    WCHAR names[1];
};
constexpr ULONG relativeLink = 1;

// What the symbolic link `link` points to, read from the link itself: the
// way to a target that doesn't exist yet. False for no such link.
bool linkTarget(const std::filesystem::path& link, std::filesystem::path& target) {
    const HANDLE handle = ::CreateFileW(windows::systemPath(link).c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    alignas(SymbolicLinkData) char buffer[MAXIMUM_REPARSE_DATA_BUFFER_SIZE];
    DWORD got = 0;
    const BOOL read =
        ::DeviceIoControl(handle, FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer, sizeof buffer, &got, nullptr);
    ::CloseHandle(handle);
    const auto* data = reinterpret_cast<const SymbolicLinkData*>(buffer);
    if (!read || got < offsetof(SymbolicLinkData, names) || data->tag != IO_REPARSE_TAG_SYMLINK) return false;
    const bool printed = data->printLength > 0;
    const WORD offset = printed ? data->printOffset : data->substituteOffset;
    const WORD length = printed ? data->printLength : data->substituteLength;
    if (offsetof(SymbolicLinkData, names) + offset + length > got) return false;
    std::wstring name(data->names + offset / sizeof(WCHAR), length / sizeof(WCHAR));
    // The system's own form of an absolute name, \??\C:\..., as a path.
    if (name.starts_with(L"\\??\\")) name[1] = L'\\';
    target = (data->flags & relativeLink) != 0 ? link.parent_path() / name : std::filesystem::path(name);
    return true;
}

}  // namespace

// Windows follows the links itself when the file is opened, and names the
// file it reached. Only a link whose target doesn't exist yet is read here.
Error finalTarget(const std::filesystem::path& path, std::filesystem::path& target) {
    target = path;
    // A device is never opened to look.
    if (windows::deviceKind(path) != FileKind::Regular) return {};
    // As many links as Windows follows before it gives up.
    for (int hops = 0; hops < 63; ++hops) {
        const HANDLE handle = ::CreateFileW(windows::systemPath(target).c_str(), FILE_READ_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            // A folder keeps the name it was given: it is told for what it is.
            FILE_BASIC_INFO basic{};
            std::filesystem::path reached;
            const bool file = ::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) &&
                              (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
            const bool named = file && !finalPathOf(handle, reached);
            ::CloseHandle(handle);
            if (named) target = reached;
            return {};
        }
        std::filesystem::path next;
        if (!linkTarget(target, next)) return {};
        target = std::move(next);
    }
    return windows::errorFrom(ERROR_CANT_RESOLVE_FILENAME);
}

bool namesMayEndInSpaceOrDot() noexcept { return false; }

std::filesystem::path temporaryFolder() {
    wchar_t folder[MAX_PATH + 1]{};
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH) return std::filesystem::path(L".");
    return std::filesystem::path(std::wstring(folder, length));
}

}  // namespace removal::system
