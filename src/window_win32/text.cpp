/*
 * Converts between UTF-8 and UTF-16 with the Windows conversion functions, each in two passes: the
 * first asks for the output length, the second converts into a string of exactly that size. Empty
 * input returns empty without calling Windows.
 */
#include "window_win32/text.h"

#include <windows.h>

#include <limits>
#include <stdexcept>

namespace window_win32 {

namespace {

int checkedLength(std::size_t length) {
    // The Windows calls take an int length, so longer input throws length_error rather than
    // wrapping.
    if (length > static_cast<std::size_t>(std::numeric_limits<int>::max())) throw std::length_error("text too long");
    return static_cast<int>(length);
}

}  // namespace

std::wstring widen(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int length = checkedLength(utf8.size());
    const int wide = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(wide), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, text.data(), wide);
    return text;
}

std::string narrow(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    // An unpaired surrogate, which an edit box lets through, becomes U+FFFD.
    const int length = checkedLength(utf16.size());
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, text.data(), bytes, nullptr, nullptr);
    return text;
}

}  // namespace window_win32
