// Paths: Windows. Paths are UTF-16 here; the window's UTF-8 becomes one once.

#include <string>

#include "removal/system/system.h"
#include "removal/system/windows/windows_file.h"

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

}  // namespace removal::system
