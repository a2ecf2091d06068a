/*
 * Translates between POSIX error numbers and the program's ErrorKind, and turns an Error into text
 * for the user. errorFrom sorts a number into a kind and keeps the number; errorOfKind goes the
 * other way with one representative number per kind. errorText prefers the program's own Russian
 * text, then the standard library's message, converted from the locale's encoding when it isn't
 * UTF-8, and last a fixed phrase with the number.
 */
#include <cerrno>
#include <iconv.h>
#include <optional>
#include <langinfo.h>
#include <system_error>

#include "removal/system/posix/retry.h"
#include "removal/system/posix/russian_error_text.h"
#include "removal/system/platform_calls.h"

namespace removal::system {

namespace posix {

// Several numbers share one kind (ENOENT and ENOTDIR are both NotFound, EFBIG counts as NoRoom)
// and the number stays in the Error, so errorText can still name it. 0 gives an empty Error; any
// number not listed is Other.
Error errorFrom(int errorNumber) noexcept {
    switch (errorNumber) {
    case 0: return {};
    case ENOENT:
    case ENOTDIR: return {ErrorKind::NotFound, errorNumber};
    case EISDIR: return {ErrorKind::IsFolder, errorNumber};
    case ENXIO: return {ErrorKind::NoReader, errorNumber};
    case EACCES:
    case EPERM:
    case EROFS: return {ErrorKind::AccessDenied, errorNumber};
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return {ErrorKind::NoRoom, errorNumber};
    // On Linux EAGAIN has this same value, so a non-blocking call that would wait lands here too.
    case EWOULDBLOCK: return {ErrorKind::Busy, errorNumber};
    case ENOMEM: return {ErrorKind::OutOfMemory, errorNumber};
    case EOPNOTSUPP:
    case EINVAL:
    case EISCONN: return {ErrorKind::Unsupported, errorNumber};
    default: return {ErrorKind::Other, errorNumber};
    }
}

}  // namespace posix

// Each number is chosen so that errorFrom on it gives the same kind back, for every kind but None.
Error errorOfKind(ErrorKind kind) noexcept {
    switch (kind) {
    case ErrorKind::None: return {};
    case ErrorKind::NotFound: return {kind, ENOENT};
    case ErrorKind::IsFolder: return {kind, EISDIR};
    case ErrorKind::NoReader: return {kind, ENXIO};
    case ErrorKind::AccessDenied: return {kind, EACCES};
    case ErrorKind::NoRoom: return {kind, ENOSPC};
    case ErrorKind::Busy: return {kind, EWOULDBLOCK};
    case ErrorKind::OutOfMemory: return {kind, ENOMEM};
    case ErrorKind::Unsupported: return {kind, EOPNOTSUPP};
    case ErrorKind::Other: return {kind, EIO};
    }
    // Reached only by a value outside the named kinds.
    return {ErrorKind::Other, EIO};
}

namespace {

bool isUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // Sequence length from the lead byte: below 0x80 one, 110xxxxx two, 1110xxxx three,
        // 11110xxx four; a stray continuation byte or 0xF8 and above gives 0 and fails. For C3 A9,
        // 0xC3 >> 5 is 6, so two bytes, and 0xA9 >> 6 is 2, a valid continuation.
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return false;
        i += length;
    }
    return true;
}

// The text from the locale's own encoding to UTF-8; empty when that fails.
std::string fromLocaleEncoding(const std::string& text) {
    const iconv_t converter = ::iconv_open("UTF-8", ::nl_langinfo(CODESET));
    if (converter == reinterpret_cast<iconv_t>(-1)) return {};
    // Room for four output bytes per input byte; were that too little, iconv would fail and the
    // text come back empty.
    std::string converted(text.size() * 4, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* out = converted.data();
    std::size_t outLeft = converted.size();
    const std::size_t outcome = ::iconv(converter, &in, &inLeft, &out, &outLeft);
    ::iconv_close(converter);
    if (outcome == static_cast<std::size_t>(-1)) return {};
    // outLeft is the unused tail: a 10-byte text gets a 40-byte buffer, and 28 bytes left means 12
    // converted.
    converted.resize(converted.size() - outLeft);
    return converted;
}

}  // namespace

std::string errorText(const Error& error) {
    // The program's own words for the errors a user meets with files, in
    // any locale.
    if (std::optional<std::string> own = russianErrorText(error.code)) return *own;
    // The standard library's text follows the locale the window sets: Russian
    // where the system has it, in the locale's encoding, which need not be
    // UTF-8.
    std::string text = std::generic_category().message(error.code);
    if (isUtf8(text)) return text;
    if (std::string converted = fromLocaleEncoding(text); !converted.empty() && isUtf8(converted)) return converted;
    // Neither form reads as UTF-8: a fixed Russian phrase with the number.
    return "системная ошибка " + std::to_string(error.code);
}

}  // namespace removal::system
