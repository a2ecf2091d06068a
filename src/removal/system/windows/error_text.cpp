// Errors and their texts: Windows.

#include <string>

#include "removal/system/platform_calls.h"
#include "removal/system/windows/windows_file.h"

namespace removal::system {

namespace windows {

namespace {

// Not named in every SDK's headers.
constexpr DWORD diskQuotaExceeded = 1295;

}  // namespace

// Maps a Windows error code to the ErrorKind the core tells apart, keeping the code itself in
// `code` so errorText can describe it; ERROR_SUCCESS gives the empty Error, and any code not
// listed becomes Other.
Error errorFrom(DWORD code) noexcept {
    const int number = static_cast<int>(code);
    switch (code) {
    case ERROR_SUCCESS: return {};
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME: return {ErrorKind::NotFound, number};
    case ERROR_DIRECTORY: return {ErrorKind::IsFolder, number};
    case ERROR_PIPE_NOT_CONNECTED:
    case ERROR_NO_DATA: return {ErrorKind::NoReader, number};
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_NETWORK_ACCESS_DENIED: return {ErrorKind::AccessDenied, number};
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case diskQuotaExceeded:
    case ERROR_FILE_TOO_LARGE: return {ErrorKind::NoRoom, number};
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE: return {ErrorKind::Busy, number};
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NO_SYSTEM_RESOURCES: return {ErrorKind::OutOfMemory, number};
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
    // Invalid function or parameter are taken as Unsupported, like ERROR_NOT_SUPPORTED, so the
    // core treats them as something the file system can't do.
    case ERROR_INVALID_PARAMETER: return {ErrorKind::Unsupported, number};
    default: return {ErrorKind::Other, number};
    }
}

}  // namespace windows

// Gives each kind one code that stands for it, so errorText has a number to describe:
// errorOfKind(ErrorKind::Busy) is {Busy, ERROR_SHARING_VIOLATION}.
Error errorOfKind(ErrorKind kind) noexcept {
    switch (kind) {
    case ErrorKind::None: return {};
    // A file created where a folder on the way is missing: the one NotFound
    // that the core asks about by number.
    case ErrorKind::NotFound: return {kind, ERROR_PATH_NOT_FOUND};
    case ErrorKind::IsFolder: return {kind, ERROR_DIRECTORY};
    case ErrorKind::NoReader: return {kind, ERROR_PIPE_NOT_CONNECTED};
    case ErrorKind::AccessDenied: return {kind, ERROR_ACCESS_DENIED};
    case ErrorKind::NoRoom: return {kind, ERROR_DISK_FULL};
    case ErrorKind::Busy: return {kind, ERROR_SHARING_VIOLATION};
    case ErrorKind::OutOfMemory: return {kind, ERROR_NOT_ENOUGH_MEMORY};
    case ErrorKind::Unsupported: return {kind, ERROR_NOT_SUPPORTED};
    case ErrorKind::Other: return {kind, ERROR_GEN_FAILURE};
    }
    // Reached only for a value outside the enum's named ones; it becomes Other.
    return {ErrorKind::Other, ERROR_GEN_FAILURE};
}

namespace {

// The system's own text in one language, without its closing line break and
// full stop (the descriptions add their own); empty where it has none.
std::wstring messageIn(DWORD code, LANGID language) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and writes its address into `buffer`,
    // hence the cast of &buffer; MAX_WIDTH_MASK keeps it on one line, and IGNORE_INSERTS leaves
    // inserts such as %1 unfilled, since no arguments are given.
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                              FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                                          nullptr, code, language, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // `length` counts wide characters without the terminator; 0 means no text in that language.
    std::wstring text = length > 0 && buffer != nullptr ? std::wstring(buffer, length) : std::wstring();
    // The buffer came from FormatMessageW's own allocation, so LocalFree releases it, even when
    // `length` was 0.
    if (buffer != nullptr) ::LocalFree(buffer);
    // Spaces, line breaks and full stops go from the end in any order: "Access is denied.\r\n"
    // ends as "Access is denied".
    while (!text.empty() && (text.back() == L' ' || text.back() == L'\r' || text.back() == L'\n' || text.back() == L'.'))
        text.pop_back();
    return text;
}

std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    // The first call only measures: with no output buffer it returns the UTF-8 byte count needed,
    // and the second fills a string of exactly that size; the explicit length means no terminator
    // is counted.
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string converted(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, converted.data(), bytes, nullptr, nullptr);
    return converted;
}

}  // namespace

std::string errorText(const Error& error) {
    const auto code = static_cast<DWORD>(error.code);
    // Russian where this Windows has it, else in the user's own language.
    std::wstring text = messageIn(code, MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT));
    // Language 0 lets the system choose the language itself.
    if (text.empty()) text = messageIn(code, 0);
    // With no text in either language, only the code's number is shown, in Russian like the rest.
    if (text.empty()) return "системная ошибка " + std::to_string(code);
    return utf8(text);
}

}  // namespace removal::system
